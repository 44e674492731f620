/*
 * Turns filter text such as PRE:Name = 'x' OR PRE:No > 5 into an SQL condition with placeholders
 * and a list of values to bind. compile() has the text cut into tokens, and a recursive descent
 * parser walks them once, from OR through AND and NOT down to single comparisons. Each level
 * returns its piece of SQL and adds its values to one shared parameter list. Columns are written
 * into the SQL by their dictionary names, while literals and locals become bound values. A mistake
 * at either stage is thrown as a Failure, which compile() turns into an Invalid status.
 */
#include "data/FilterExpression.h"

#include <optional>
#include <vector>

namespace vs::filter {

namespace {

enum class Tok { Name, String, Number, Op, LParen, RParen, And, Or, Not, End };

struct Token {
  Tok kind;
  QString text;  // name, literal value or operator
  int pos;       // 1-based column in the filter text
};

// Thrown by the tokenizer and the parser alike, so the parsing methods need no error returns. pos
// is the 1-based column shown to the user.
struct Failure {
  QString why;
  int pos;
};

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

std::vector<Token> tokenize(const QString& s) {
  std::vector<Token> out;
  int i = 0;
  const int n = int(s.size());
  while (i < n) {
    const QChar c = s[i];
    const int pos = i + 1;
    if (c.isSpace()) {
      ++i;
    } else if (c == u'(' || c == u')') {
      out.push_back({c == u'(' ? Tok::LParen : Tok::RParen, QString(c), pos});
      ++i;
    } else if (c == u'\'' || c == u'"') {
      QString value;
      ++i;
      bool closed = false;
      while (i < n) {
        // A doubled quote stands for one quote of the same kind: 'it''s' gives it's. The other
        // kind of quote needs no doubling inside the string.
        if (s[i] == c) {
          if (i + 1 < n && s[i + 1] == c) {
            value += c;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += s[i++];
      }
      if (!closed) throw Failure{QStringLiteral("unterminated string"), pos};
      out.push_back({Tok::String, value, pos});
    } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit()) ||
               (c == u'-' && i + 1 < n && (s[i + 1].isDigit() || s[i + 1] == u'.'))) {
      // Digits and dots are taken loosely here, so 1.2.3 becomes one token that operand() later
      // refuses as a bad number. A minus is only ever a sign; there is no arithmetic.
      int j = i + 1;
      while (j < n && (s[j].isDigit() || s[j] == u'.')) ++j;
      out.push_back({Tok::Number, s.mid(i, j - i), pos});
      i = j;
    } else if (c == u'=' || c == u'<' || c == u'>') {
      QString op(c);
      if (c == u'<' && i + 1 < n && (s[i + 1] == u'=' || s[i + 1] == u'>')) op += s[i + 1];
      if (c == u'>' && i + 1 < n && s[i + 1] == u'=') op += s[i + 1];
      out.push_back({Tok::Op, op, pos});
      i += int(op.size());
    } else if (isNameStart(c)) {
      int j = i + 1;
      while (j < n && isNameChar(s[j])) ++j;
      // A colon joins two words into one name only when a letter or underscore follows it. The
      // keyword test below sees the whole word, so AND:x is a name, while a bare "and" in any case
      // is the keyword.
      if (j + 1 < n && s[j] == u':' && isNameStart(s[j + 1])) {
        j += 2;
        while (j < n && isNameChar(s[j])) ++j;
      }
      const QString word = s.mid(i, j - i);
      const QString up = word.toUpper();
      Tok kind = Tok::Name;
      if (up == u"AND")
        kind = Tok::And;
      else if (up == u"OR")
        kind = Tok::Or;
      else if (up == u"NOT")
        kind = Tok::Not;
      out.push_back({kind, word, pos});
      i = j;
    } else {
      throw Failure{QStringLiteral("unexpected character '%1'").arg(c), pos};
    }
  }
  // The end marker lets the parser peek without a bounds check. Its column is one past the text,
  // so a value missing after the five characters "A:x =" is reported at column 6.
  out.push_back({Tok::End, QString(), n + 1});
  return out;
}

// field decides which half counts: when it is set, column goes into the SQL; when it is null,
// value is bound.
struct Operand {
  const FieldDef* field = nullptr;  // a column of the file
  QString column;                   // quoted column name
  QVariant value;                   // otherwise a bound value
};

class Parser {
 public:
  // Only references to the file definition and the locals are kept, so both must outlive the
  // parser.
  Parser(std::vector<Token> toks, const FileDef& file, const Locals& locals)
      : toks_(std::move(toks)), file_(file), locals_(locals) {}

  Condition run() {
    Condition c;
    c.sql = orExpr(c.params);
    // Tokens left after a complete condition are an error; otherwise "A:x = 1 A:y = 2" would
    // quietly lose its second half.
    if (peek().kind != Tok::End) throw Failure{QStringLiteral("unexpected '%1'").arg(peek().text), peek().pos};
    return c;
  }

 private:
  const Token& peek() const { return toks_[pos_]; }
  const Token& take() { return toks_[pos_++]; }

  // OR binds loosest: a OR b AND c becomes (a OR (b AND c)). A joined list gets its own
  // parentheses so that it keeps its grouping inside a larger condition.
  QString orExpr(QVariantList& params) {
    QString sql = andExpr(params);
    bool joined = false;
    while (peek().kind == Tok::Or) {
      take();
      sql += QStringLiteral(" OR ") + andExpr(params);
      joined = true;
    }
    return joined ? u'(' + sql + u')' : sql;
  }

  QString andExpr(QVariantList& params) {
    QString sql = notExpr(params);
    bool joined = false;
    while (peek().kind == Tok::And) {
      take();
      sql += QStringLiteral(" AND ") + notExpr(params);
      joined = true;
    }
    return joined ? u'(' + sql + u')' : sql;
  }

  QString notExpr(QVariantList& params) {
    if (peek().kind == Tok::Not) {
      take();
      // NOT covers only the next comparison, parenthesis or NOT, so in NOT a AND b it applies to a
      // alone.
      return QStringLiteral("NOT (") + notExpr(params) + u')';
    }
    // Parentheses enclose whole conditions, not values: (A:x) = 1 fails for want of an operator
    // inside them.
    if (peek().kind == Tok::LParen) {
      take();
      QString inner = orExpr(params);
      if (peek().kind != Tok::RParen) throw Failure{QStringLiteral("missing ')'"), peek().pos};
      take();
      return u'(' + inner + u')';
    }
    return comparison(params);
  }

  QString comparison(QVariantList& params) {
    Operand left = operand();
    if (peek().kind != Tok::Op) throw Failure{QStringLiteral("comparison operator expected"), peek().pos};
    const QString op = take().text;
    Operand right = operand();
    // Strings are kept without trailing blanks, so a literal compared with
    // one drops them too; memos keep theirs.
    auto fixedText = [](const Operand& o) { return o.field && o.field->isText() && !o.field->isMemo(); };
    const bool textSide = fixedText(left) || fixedText(right);
    return sqlOf(left, textSide, params) + u' ' + op + u' ' + sqlOf(right, textSide, params);
  }

  static QString sqlOf(const Operand& o, bool textSide, QVariantList& params) {
    if (o.field) return o.column;
    QVariant v = o.value;
    // Applies to locals as well as literals: 'AB  ' against a text field is bound as 'AB', and a
    // string of blanks as an empty one. Numbers pass unchanged.
    if (textSide && v.typeId() == QMetaType::QString) {
      QString s = v.toString();
      qsizetype end = s.size();
      while (end > 0 && s[end - 1] == u' ') --end;
      v = s.left(end);
    }
    params << v;
    return QStringLiteral("?");
  }

  Operand operand() {
    const Token& t = take();
    Operand o;
    switch (t.kind) {
      case Tok::String:
        o.value = t.text;
        return o;
      case Tok::Number: {
        bool ok = false;
        // The dot chooses the bound type: 5 is a 64-bit integer, 5.0 a double. An integer too
        // large for 64 bits clears ok and is reported.
        if (t.text.contains(u'.')) {
          const double d = t.text.toDouble(&ok);
          o.value = d;
        } else {
          const qint64 v = t.text.toLongLong(&ok);
          o.value = v;
        }
        if (!ok) throw Failure{QStringLiteral("bad number '%1'").arg(t.text), t.pos};
        return o;
      }
      case Tok::Name:
        return name(t);
      default:
        throw Failure{t.kind == Tok::End ? QStringLiteral("value expected at end")
                                         : QStringLiteral("value expected, found '%1'").arg(t.text),
                      t.pos};
    }
  }

  // The order of the lookups matters: this file's fields first, then a refusal of prefixes
  // findFile() knows, and only then the locals. A local sharing a prefix with a file is therefore
  // never reached.
  Operand name(const Token& t) {
    Operand o;
    const qsizetype colon = t.text.indexOf(u':');
    if (colon < 0) throw Failure{QStringLiteral("unknown name '%1'").arg(t.text), t.pos};
    const QString prefix = t.text.left(colon);
    if (prefix.compare(QLatin1String(file_.prefix), Qt::CaseInsensitive) == 0) {
      const int index = file_.fieldIndex(t.text);
      if (index < 0) throw Failure{QStringLiteral("no field '%1' in %2").arg(t.text, file_.label), t.pos};
      o.field = &file_.fields[size_t(index)];
      QString col = QString::fromLatin1(o.field->name);
      // Inside a quoted SQL identifier a double quote must be doubled, or it would end the name
      // early.
      col.replace(u'"', QStringLiteral("\"\""));
      o.column = u'"' + col + u'"';
      return o;
    }
    if (findFile(prefix)) throw Failure{QStringLiteral("'%1' is not a field of %2").arg(t.text, file_.label), t.pos};
    if (!locals_.has(t.text)) throw Failure{QStringLiteral("local '%1' is not bound").arg(t.text), t.pos};
    o.value = locals_.value(t.text);
    return o;
  }

  std::vector<Token> toks_;
  size_t pos_ = 0;
  const FileDef& file_;
  const Locals& locals_;
};

}  // namespace

// Blank text gives an empty Condition and succeeds. On a Failure *out keeps its previous content,
// because it is assigned only after run() has returned.
Status compile(const QString& text, FileId file, const Locals& locals, Condition* out) {
  if (text.trimmed().isEmpty()) {
    *out = Condition{};
    return Status::ok();
  }
  try {
    Parser p(tokenize(text), fileDef(file), locals);
    *out = p.run();
    return Status::ok();
  } catch (const Failure& f) {
    return Status::error(Status::Invalid, QStringLiteral("Filter \"%1\" of %2: %3 at column %4")
                                              .arg(text, QLatin1String(fileDef(file).label), f.why)
                                              .arg(f.pos));
  }
}

}  // namespace vs::filter
