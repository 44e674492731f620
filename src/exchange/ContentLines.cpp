/*
 * Turns text into content lines and back. For writing, escapeText() protects a value and
 * foldedLine() then breaks the whole line by its UTF-8 length. For reading, readContentLines()
 * joins the folded lines and has parseLine() take each apart. Values come out with their escapes,
 * so a structured value must go through splitStructured() before its parts go through
 * unescapeText(); the other order would turn escaped semicolons into separators.
 */
#include "exchange/ContentLines.h"

namespace vs::exchange {

QString escapeText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\\' || c == u',' || c == u';') {
      out += u'\\';
      out += c;
    } else if (c == u'\r') {
      // A CRLF pair is one line end and gives one \n, not two.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += QLatin1String("\\n");
    } else if (c == u'\n') {
      out += QLatin1String("\\n");
    } else {
      out += c;
    }
  }
  return out;
}

QString unescapeText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A backslash that ends the text has nothing to escape and is kept as it is.
    if (c != u'\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const QChar n = text[++i];
    if (n == u'n' || n == u'N')
      out += u'\n';
    else if (n == u'\\' || n == u',' || n == u';' || n == u':')
      out += n;
    else
      out += c, out += n;
  }
  return out;
}

QStringList splitStructured(const QString& value) {
  QStringList parts;
  QString cur;
  for (qsizetype i = 0; i < value.size(); ++i) {
    // An escape is copied as a pair, so its second character is never taken for a separator:
    // a\;b;c gives a\;b and c.
    if (value[i] == u'\\' && i + 1 < value.size()) {
      cur += value[i];
      cur += value[++i];
    } else if (value[i] == u';') {
      parts << cur;
      cur.clear();
    } else {
      cur += value[i];
    }
  }
  // The last part is added even when empty, so an empty value gives one part and "a;" gives two.
  parts << cur;
  return parts;
}

QString foldedLine(const QString& line) {
  const QByteArray bytes = line.toUtf8();
  QByteArray out;
  out.reserve(bytes.size() + bytes.size() / 70 * 3 + 2);
  qsizetype start = 0;
  int limit = 75;  // the first line; continuation lines lose one to the blank
  // The blank that starts a continuation line counts towards its 75 octets. A line of 160 ASCII
  // characters becomes pieces of 75, 74 and 11.
  while (bytes.size() - start > limit) {
    qsizetype cut = start + limit;
    while (cut > start && (quint8(bytes[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    out += bytes.mid(start, cut - start);
    out += "\r\n ";
    start = cut;
    limit = 74;
  }
  out += bytes.mid(start);
  out += "\r\n";
  return QString::fromUtf8(out);
}

namespace {

// Splits "NAME;P=v;P2="a:b":value" at the first colon outside quotes.
void parseLine(ContentLine* cl, const QString& text) {
  qsizetype colon = -1;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'"') quoted = !quoted;
    if (!quoted && text[i] == u':') {
      colon = i;
      break;
    }
  }
  // A colon in first place is refused too, as it leaves no name. A colon after an unclosed quote
  // is not found.
  if (colon <= 0) {
    cl->error = QStringLiteral("\"%1\" is not a property line (NAME:value)").arg(text.left(60));
    return;
  }
  cl->value = text.mid(colon + 1);
  QStringList head;
  QString cur;
  quoted = false;
  for (qsizetype i = 0; i < colon; ++i) {
    const QChar c = text[i];
    if (c == u'"') quoted = !quoted;
    if (c == u';' && !quoted) {
      head << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  head << cur;
  QString name = head.takeFirst().trimmed().toUpper();
  if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) name = name.mid(dot + 1);
  if (name.isEmpty()) {
    cl->error = QStringLiteral("\"%1\" has no property name").arg(text.left(60));
    return;
  }
  cl->name = name;
  for (const QString& p : head) {
    const qsizetype eq = p.indexOf(u'=');
    if (eq < 0) {
      cl->types << p.trimmed().toLower();
      continue;
    }
    const QString key = p.left(eq).trimmed().toUpper();
    QString v = p.mid(eq + 1);
    // The quotes go before the split, so TYPE="work,voice" gives two types. Other parameters keep
    // their quotes.
    if (key == QLatin1String("TYPE")) {
      v.remove(u'"');
      for (const QString& t : v.split(u',', Qt::SkipEmptyParts)) cl->types << t.trimmed().toLower();
    } else {
      cl->params << key + u'=' + v;
    }
  }
}

}  // namespace

std::vector<ContentLine> readContentLines(const QString& text) {
  std::vector<ContentLine> out;
  QString t = text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(u'\r', u'\n');
  const QStringList physical = t.split(u'\n');
  QString logical;
  int startLine = 0;
  // Ends the logical line being gathered; startLine 0 means there is none. A line that fails to
  // parse is still added, with its error set, so the caller can report it.
  auto flush = [&] {
    if (startLine == 0) return;
    if (!logical.trimmed().isEmpty()) {
      ContentLine cl;
      cl.line = startLine;
      parseLine(&cl, logical);
      out.push_back(cl);
    }
    logical.clear();
    startLine = 0;
  };
  for (qsizetype i = 0; i < physical.size(); ++i) {
    const QString& p = physical[i];
    // With no line open yet, a first line that starts with a blank has nothing to continue and
    // begins a line itself.
    if (!p.isEmpty() && (p[0] == u' ' || p[0] == u'\t') && startLine != 0) {
      logical += p.mid(1);
      continue;
    }
    flush();
    logical = p;
    startLine = int(i + 1);
  }
  flush();
  return out;
}

}  // namespace vs::exchange
