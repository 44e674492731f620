/*
 * Reads RTF markup into a QTextDocument. Parser::run() takes tokens one by one: groups push and
 * pop copies of State, words may switch the destination, and put() sends decoded text to where the
 * current destination keeps it, such as the document, the font table or a list level. What a
 * destination has collected mostly takes effect in endDestination(), when the group that opened it
 * closes. Escaped bytes wait in bytes_ until they can be decoded together, and footnote content
 * waits in notes_ until finish() puts it after the body.
 */
#include "shell/richtext/RtfReader.h"

#include <QFont>
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "shell/richtext/RtfCodePages.h"
#include "shell/richtext/RtfParser.h"

namespace vs::rtf {

namespace detail {

int clampTwips(int v) { return std::clamp(v, -kMaxTwips, kMaxTwips); }

QTextListFormat::Style bulletStyle(QStringView text) {
  // The first character that is known decides; text without one, empty text included, gives a
  // disc.
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == 'o' || u == 0x25E6 || u == 0x25CB) return QTextListFormat::ListCircle;
    if (u == 0x25AA || u == 0x25A0 || u == 0xA7 || u == 0xF0A7 || u == 0xF06E) return QTextListFormat::ListSquare;
  }
  return QTextListFormat::ListDisc;
}

QTextListFormat::Style nfcStyle(int nfc, QStringView text) {
  switch (nfc) {
    case 1:
      return QTextListFormat::ListUpperRoman;
    case 2:
      return QTextListFormat::ListLowerRoman;
    case 3:
      return QTextListFormat::ListUpperAlpha;
    case 4:
      return QTextListFormat::ListLowerAlpha;
    case 23:
      return bulletStyle(text);
    case 255:
      return QTextListFormat::ListStyleUndefined;
    default:
      return QTextListFormat::ListDecimal;
  }
}

namespace {

// Gives 0 when the four bytes are not all there, so a truncated header fails the checks in
// bmpFile() instead of being read out of bounds. uchar keeps bytes from 0x80 up from being
// sign-extended.
quint32 le32(const QByteArray& b, int at) {
  return b.size() < at + 4 ? 0
                           : quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
                                 quint32(uchar(b[at + 3])) << 24;
}

}  // namespace

// A \dibitmap picture is a BMP file without its file header: the header
// gives where the pixels start, after the info header, bit masks and palette.
// A bitmap of uncompressed pixels must hold all the rows it claims.
QByteArray bmpFile(const QByteArray& dib) {
  const quint32 infoSize = le32(dib, 0);
  if (infoSize != 12 && (infoSize < 40 || infoSize > 124)) return {};
  auto le16 = [&dib](int at) { return dib.size() < at + 2 ? 0 : int(uchar(dib[at]) | uchar(dib[at + 1]) << 8); };
  quint32 offset = infoSize;
  qint64 width = 0, height = 0;
  int bits = 0;
  quint32 compression = 0;
  if (infoSize == 12) {
    width = le16(4);
    height = le16(6);
    bits = le16(10);
    // The 12-byte header is followed by a palette of 3-byte entries, one for each value of a
    // pixel: at 4 bits 3 << 4 = 48 bytes, so the pixels start at 60.
    if (bits <= 8) offset += 3u << bits;
  } else {
    width = qint32(le32(dib, 4));
    // A negative height marks rows stored top down; 64 bits let even the smallest 32-bit value be
    // negated.
    height = std::abs(qint64(qint32(le32(dib, 8))));
    bits = le16(14);
    compression = le32(dib, 16);
    const quint32 used = le32(dib, 32);
    // Bit masks stand between header and palette only with the 40-byte header; longer headers hold
    // them inside.
    if (infoSize == 40 && (compression == 3 || compression == 6)) offset += compression == 3 ? 12 : 16;
    // A colour count of 0 means a full palette up to 8 bits and none above. For 8 bits, count 0
    // and a 40-byte header the offset is 40 + 4 * 256 = 1064.
    offset += 4 * std::min<quint32>(used ? used : (bits <= 8 ? 1u << bits : 0), 256);
  }
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return {};
  if (offset >= quint32(dib.size())) return {};
  const bool packed = compression == 0 || compression == 3 || compression == 6;
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
  // bytes a row. With other compressions the size doesn't follow from the dimensions, and the
  // check is left out.
  if (packed && ((width * bits + 31) / 32) * 4 * height > dib.size() - qint64(offset)) return {};
  QByteArray file("BM", 2);
  for (quint32 v : {quint32(14 + dib.size()), quint32(0), quint32(14 + offset)})
    for (int i = 0; i < 4; ++i) file.append(char((v >> (8 * i)) & 0xFF));
  return file + dib;
}

void Parser::run() {
  for (;;) {
    const RtfToken t = lexer_.next();
    if (t.kind == RtfToken::End) break;
    // The second byte of a double-byte character may be written as plain ASCII or as an escaped
    // backslash or brace; 0x5C, the backslash, is a valid Shift JIS trail byte. The bytes are then
    // kept. Before other tokens they are flushed, while the font and destination they were read
    // under still hold.
    const bool trail = (t.kind == RtfToken::Text ||
                        (t.kind == RtfToken::Symbol && (t.symbol == '\\' || t.symbol == '{' || t.symbol == '}')));
    if (t.kind != RtfToken::Hex && !(trail && awaitsTrailByte())) flushBytes();
    if (t.kind == RtfToken::GroupOpen) {
      openGroup();
      continue;
    }
    if (t.kind == RtfToken::GroupClose) {
      closeGroup();
      continue;
    }
    // Groups have been handled above even while skipping, so the end of a skipped group is found;
    // the rest of its tokens are dropped.
    if (overflow_ > 0 || top().dest == Dest::Skip) continue;
    // The flag covers just one token: a word read under it that is no known destination makes its
    // whole group skipped.
    const bool ignorable = std::exchange(ignorable_, false);
    switch (t.kind) {
      case RtfToken::Word:
        // Units of fallback text still to be passed over: a word, a symbol or a \'hh counts as
        // one, and onText() counts one for each character.
        if (skipUnits_ > 0) {
          --skipUnits_;
        } else if (ignorable && !isDestination(lookupWord(t.text))) {
          top().dest = Dest::Skip;
          top().opensDest = true;
        } else {
          onWord(t);
        }
        break;
      case RtfToken::Symbol:
        if (skipUnits_ > 0) {
          --skipUnits_;
        } else {
          onSymbol(t.symbol);
        }
        break;
      case RtfToken::Hex:
        if (skipUnits_ > 0) {
          --skipUnits_;
        } else if (top().dest == Dest::Pict) {
          onPictData(QStringView());
        } else if (t.symbol != 0) {
          addByte(t.symbol);
        }
        break;
      case RtfToken::Text:
        if (top().dest == Dest::Pict) {
          onPictData(t.text);
        } else {
          onText(t.text);
        }
        break;
      case RtfToken::Binary:
        if (top().dest == Dest::Pict && pict_.size() + t.text.size() <= kMaxPictureBytes) {
          pict_ += t.text.toLatin1();
        }
        break;
      default:
        break;
    }
  }
  flushBytes();
  commitFont();
  finish();
}

void Parser::finish() {
  if (top().note && noteHasContent_) endNoteParagraph(top().para);
  // The input can end inside a footnote, so the last body paragraph takes its properties from the
  // innermost group that is not part of one.
  const State& body = *std::find_if(stack_.rbegin(), stack_.rend(), [](const State& s) { return !s.note; });
  endTables(0);
  releaseSpace();
  const ListRef list = listFor(body.para);
  const QString leading = list.key.isEmpty() ? pnText_ : QString();
  if (notes_.empty()) return builder_.finish(body.para, list, leading);
  // The last body paragraph must be closed first, or the first footnote would run on in it.
  if (builder_.paragraphOpen()) builder_.endParagraph(body.para, list, leading);
  builder_.replay(notes_);
  builder_.finish(ParaProps(), ListRef(), QString());
}

void Parser::appendText(QStringView text, const State& s) {
  if (!s.note || notes_.size() >= kMaxNoteEvents) {
    // Set on this path too, since endDestination() and finish() close a footnote's last paragraph
    // only when it has content.
    if (s.note && !text.isEmpty()) noteHasContent_ = true;
    return bodyText(text, s.ch, s.para);
  }
  if (text.isEmpty()) return;
  noteHasContent_ = true;
  addText(notes_, text, s.ch);
}

void Parser::endNoteParagraph(const ParaProps& para) {
  noteHasContent_ = false;
  if (notes_.size() >= kMaxNoteEvents) return bodyParagraph(para);
  ContentEvent e;
  e.kind = ContentEvent::Paragraph;
  e.para = para;
  e.list = listFor(para);
  if (e.list.key.isEmpty()) e.text = pnText_;
  notes_.push_back(std::move(e));
  pnText_.clear();
}

void Parser::openGroup() {
  skipUnits_ = 0;
  ignorable_ = false;
  // Groups past the depth limit are counted, not stacked. closeGroup() counts them off first, so
  // the braces still pair up, and run() drops what is in them.
  if (overflow_ > 0 || int(stack_.size()) > kMaxDepth) {
    ++overflow_;
    return;
  }
  State s = top();
  // The copy hands down destination and properties, but ending the destination stays with the
  // group that opened it.
  s.opensDest = false;
  stack_.push_back(std::move(s));
}

void Parser::closeGroup() {
  skipUnits_ = 0;
  ignorable_ = false;
  if (overflow_ > 0) {
    --overflow_;
    return;
  }
  if (stack_.size() <= 1) return;  // an unbalanced brace
  if (stack_.size() == 2) {
    // The document's own group ends: keep its state for the last paragraph.
    rootClosed_ = true;
    return;
  }
  const State closed = std::move(stack_.back());
  stack_.pop_back();
  // Most groups just lose their properties here. Inside the font table, the end of a group around
  // one entry also ends that entry.
  if (closed.opensDest)
    endDestination(closed);
  else if (closed.dest == Dest::FontTable)
    commitFont();
}

// Runs after the group is popped: top() is now the enclosing group, whose state takes the results.
void Parser::endDestination(const State& closed) {
  if (closed.note && !top().note) {
    flushBytes();
    if (noteHasContent_) endNoteParagraph(closed.para);
    return;
  }
  switch (closed.dest) {
    case Dest::FontTable:
      commitFont();
      setDefaultFont();
      break;
    case Dest::ColorTable:
      break;
    case Dest::List:
      if (lists_.size() < kMaxTableEntries) lists_.insert(listId_, list_);
      list_.clear();
      break;
    case Dest::Override:
      if (overrideLs_ > 0 && overrides_.size() < kMaxTableEntries) {
        overrides_.insert(overrideLs_, overrideListId_);
        // \ls and level make one key, which listFor() builds the same way: \ls3, level 2 is 3 * 16
        // + 2 = 50.
        for (const auto& [level, start] : lfoStarts_) overrideStarts_.insert(qint64(overrideLs_) * 16 + level, start);
      }
      overrideLs_ = overrideListId_ = 0;
      lfoStarts_.clear();
      break;
    case Dest::Pn:
      // The state of the \pn group is gone with it, so the numbering is written to the paragraph
      // properties of the group around it.
      top().para.pnLevel = pnLevel_;
      top().para.pnStyle =
          pnLevel_ == 10 ? bulletStyle(pnBullet_) : (pnStyle_ ? pnStyle_ : QTextListFormat::ListDecimal);
      top().para.pnStart = pnStart_;
      break;
    case Dest::Pict:
      // A picture is shown where text would be, or as the shape property named pib. In other
      // destinations its data is thrown away.
      if (top().dest == Dest::Text || (top().dest == Dest::Shape && shapeProperty_ == u"pib")) insertPicture();
      pict_.clear();
      break;
    default:
      break;
  }
}

// Called wherever an entry may end: at its ';', at the end of its group, at the end of the table
// and of the input. fontIndex_ is -1 once the entry is stored, so repeated calls do nothing.
void Parser::commitFont() {
  if (fontIndex_ < 0) return;
  font_.name = font_.name.trimmed();
  if (font_.name.endsWith(u';')) font_.name.chop(1);
  font_.altName = font_.altName.trimmed();
  if (font_.altName.endsWith(u';')) font_.altName.chop(1);
  if (fonts_.size() < kMaxTableEntries || fonts_.contains(fontIndex_)) fonts_.insert(fontIndex_, font_);
  fontIndex_ = -1;
  font_ = RtfFont();
}

// deff_ is just an index, which has no name until the font table has been read, so this waits for
// the table's end. The alternative name goes second in the family list, for when the first is not
// available.
void Parser::setDefaultFont() {
  builder_.setDefaultFont(deff_);
  const auto it = fonts_.constFind(deff_);
  if (it == fonts_.constEnd() || it->name.isEmpty()) return;
  QFont f = doc_->defaultFont();
  f.setFamilies(it->altName.isEmpty() ? QStringList{it->name} : QStringList{it->name, it->altName});
  doc_->setDefaultFont(f);
}

// Changes the state of the current group, so the destination lasts until that group closes. A word
// in the wrong place, such as \falt outside the font table, opens nothing but still counts as
// handled; false means the word is not one of these.
bool Parser::onDestination(Word w) {
  State& s = top();
  const Dest d = s.dest;
  auto open = [&s](Dest to) {
    s.dest = to;
    s.opensDest = true;
  };
  switch (w) {
    case Word::Fonttbl:
      open(Dest::FontTable);
      break;
    case Word::Falt:
      if (d == Dest::FontTable) open(Dest::FontAlt);
      break;
    case Word::Colortbl:
      open(Dest::ColorTable);
      break;
    case Word::Listtable:
      open(Dest::ListTable);
      break;
    case Word::List:
      if (d == Dest::ListTable) {
        open(Dest::List);
        list_.clear();
        listId_ = 0;
      }
      break;
    case Word::Listlevel:
      if (d == Dest::List) {
        open(Dest::ListLevel);
        level_ = -1;
        // A list keeps nine levels. For a tenth, level_ stays -1, currentLevel() gives null and
        // put() drops the text.
        if (list_.size() < 9) {
          list_.append(ListLevel{});
          level_ = int(list_.size()) - 1;
        }
      }
      break;
    case Word::Leveltext:
      if (d == Dest::ListLevel) open(Dest::LevelText);
      break;
    case Word::Listoverridetable:
      open(Dest::OverrideTable);
      break;
    case Word::Listoverride:
      if (d == Dest::OverrideTable) {
        open(Dest::Override);
        lfoStarts_.clear();
        lfoLevel_ = -1;
        lfoStartAt_ = false;
      }
      break;
    case Word::Pict:
      open(Dest::Pict);
      pict_.clear();
      pictKind_ = picw_ = pich_ = picwGoal_ = pichGoal_ = 0;
      scaleX_ = scaleY_ = 100;
      nibble_ = -1;
      break;
    case Word::Pntext:
    case Word::Listtext:
      if (d == Dest::Text) open(Dest::PnText);
      break;
    case Word::Pn:
      if (d == Dest::Text) {
        open(Dest::Pn);
        pnLevel_ = pnStyle_ = 0;
        pnStart_ = 1;
        pnBullet_.clear();
      }
      break;
    case Word::Pntxtb:
      if (d == Dest::Pn) open(Dest::PnBefore);
      break;
    case Word::Upr:
      if (d == Dest::Text) open(Dest::Upr);
      break;
    case Word::Ud:
      if (d == Dest::Upr) open(Dest::Text);
      break;
    case Word::Shpinst:
      if (d == Dest::Text || d == Dest::Shape) open(Dest::Shape);
      break;
    case Word::Sn:
      if (d == Dest::Shape) {
        open(Dest::ShapeName);
        shapeProperty_.clear();
      }
      break;
    case Word::Shptxt:
      if (d == Dest::Shape) {
        // A text box's text shows as paragraphs of its own where the shape is anchored.
        if (!s.note && paragraphHasContent()) endParagraph();
        open(Dest::Text);
      }
      break;
    case Word::Footnote:
      // The destination stays Text; the note flag alone sends content to notes_. Setting opensDest
      // makes the group's end reach endDestination(). A footnote inside a footnote reads on as
      // part of the outer one.
      if (d == Dest::Text && !s.note) {
        s.note = true;
        s.opensDest = true;
        ++noteCount_;
        noteHasContent_ = false;
      }
      break;
    case Word::Skipped:
      open(Dest::Skip);
      break;
    case Word::Shppict:
    case Word::Field:
    case Word::Fldrslt:
    case Word::Nesttableprops:  // a nested row's definition and end
      break;
    default:
      return false;
  }
  return true;
}

void Parser::onText(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  for (; skipUnits_ > 0 && i < n; ++i) --skipUnits_;
  // From here to i lies printable ASCII not yet put out; other characters end that run. Pending
  // bytes are flushed before each put(), or they would come out after the text that follows them.
  qsizetype start = i;
  for (; i < n; ++i) {
    const char16_t c = text[i].unicode();
    // An ASCII character right after a lead byte is its second half: in Shift JIS, \'83 followed
    // by A is the one character 0x83 0x41.
    const bool trail = start == i && c >= 0x40 && c < 0x80 && awaitsTrailByte();
    if (c >= 0x20 && c < 0x80 && !trail) continue;
    if (start < i) {
      flushBytes();
      put(text.mid(start, i - start));
    }
    start = i + 1;
    if ((c >= 0x80 && c <= 0xFF) || trail) {
      addByte(c);
    } else if (c > 0xFF && c != 0xFFFC) {
      flushBytes();
      // U+2029 would split the block in a QTextDocument, so it becomes the line separator U+2028.
      put(c == 0x2029 ? char16_t(0x2028) : c);
    } else if (c == '\t') {
      flushBytes();
      put(c);
    }
  }
  if (start < n) {
    flushBytes();
    put(text.mid(start));
  }
}

void Parser::onPictData(QStringView text) {
  if (pict_.size() >= kMaxPictureBytes) return;
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    int v = -1;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    if (v < 0) continue;
    // Kept between calls, because a line break can split the two digits of a byte: 4 at the end of
    // one line and D on the next give 0x4D.
    if (nibble_ < 0) {
      nibble_ = v;
    } else {
      pict_.append(char(nibble_ * 16 + v));
      nibble_ = -1;
    }
  }
}

void Parser::put(QStringView text) {
  State& s = top();
  switch (s.dest) {
    case Dest::Text:
      appendText(text, s);
      break;
    case Dest::FontTable:
      if (fontIndex_ < 0) break;
      for (QChar c : text) {
        if (c == u';') {
          commitFont();
          break;
        }
        font_.name += c;
      }
      break;
    case Dest::FontAlt:
      font_.altName += text;
      break;
    case Dest::ColorTable:
      for (QChar c : text) {
        // Only the ';' that ends an entry counts. An entry without components is stored as an
        // invalid colour, so the indices after it stay right: a table that starts with ';' has
        // such an entry at 0.
        if (c != u';') continue;
        if (colors_.size() < kMaxTableEntries) colors_.append(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
        red_ = green_ = blue_ = 0;
        colorGiven_ = false;
      }
      break;
    case Dest::LevelText:
      if (ListLevel* level = currentLevel(); level && level->text.size() < 64) level->text += text;
      break;
    case Dest::PnText:
      if (pnText_.size() < 256) pnText_ += text;
      break;
    case Dest::PnBefore:
      if (pnBullet_.size() < 64) pnBullet_ += text;
      break;
    case Dest::ShapeName:
      if (shapeProperty_.size() < 64) shapeProperty_ += text;
      break;
    default:
      break;
  }
}

int Parser::codePage() const {
  const State& s = stack_.back();
  int charset = -1;
  // A name in the font table is in the charset of the font being read, not in that of the current
  // text font.
  if (s.dest == Dest::FontTable || s.dest == Dest::FontAlt) {
    charset = font_.charset;
  } else if (const auto it = fonts_.constFind(s.ch.font); it != fonts_.constEnd()) {
    charset = it->charset;
  }
  const int cp = charset >= 0 ? codePageForCharset(charset) : 0;
  return cp ? cp : docCodePage_;
}

void Parser::addByte(char16_t b) {
  if (bytes_.isEmpty()) {
    bytesCodePage_ = codePage();
    leadPending_ = false;
  }
  bytes_.append(char(b));
  // The byte after a lead byte is never a lead itself: in page 932, 0x83 0x83 is one complete
  // pair, though 0x83 is in the lead range.
  leadPending_ = !leadPending_ && isDoubleByte(bytesCodePage_) && isLeadByte(bytesCodePage_, uchar(b));
}

void Parser::flushBytes() {
  if (bytes_.isEmpty()) return;
  QString text;
  appendDecoded(text, bytes_, codePage());
  bytes_.clear();
  text.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
  put(text);
}

// Follows \ls through the override table to the list and its level; if that fails, the \pn
// properties serve. An empty key means no list, and the callers then put in the literal marker
// text instead. A start number given by the override wins over the level's own. For \ls2 at level
// 0 the key is ls2.0 and the indent 1.
ListRef Parser::listFor(const ParaProps& p) const {
  ListRef ref;
  if (p.ls > 0) {
    const QList<ListLevel>* levels = nullptr;
    if (const auto o = overrides_.constFind(p.ls); o != overrides_.constEnd()) {
      if (const auto l = lists_.constFind(*o); l != lists_.constEnd()) levels = &*l;
    }
    if (levels && p.ilvl < levels->size()) {
      ref.style = nfcStyle(levels->at(p.ilvl).nfc, levels->at(p.ilvl).text);
      ref.start = overrideStarts_.value(qint64(p.ls) * 16 + p.ilvl, levels->at(p.ilvl).start);
    } else if (p.pnLevel > 0 && p.pnLevel < 12) {
      ref.style = QTextListFormat::Style(p.pnStyle);
      ref.start = p.pnStart;
    }
    if (ref.style == QTextListFormat::ListStyleUndefined) return ListRef();
    ref.indent = p.ilvl + 1;
    ref.key = QStringLiteral("ls%1.%2").arg(p.ls).arg(p.ilvl);
    return ref;
  }
  if (p.pnLevel <= 0 || p.pnLevel >= 12) return ref;
  ref.style = QTextListFormat::Style(p.pnStyle);
  ref.start = p.pnStart;
  // Levels 1 to 9 are depths; 10, the bullet, and 11 are not, and get indent 1.
  ref.indent = p.pnLevel <= 9 ? p.pnLevel : 1;
  ref.key = QStringLiteral("pn%1.%2").arg(int(ref.style)).arg(ref.indent);
  return ref;
}

void Parser::endParagraph() {
  if (top().note) return endNoteParagraph(top().para);
  bodyParagraph(top().para);
}

void Parser::insertPicture() {
  if (pictKind_ != 1 && pictKind_ != 2 && pictKind_ != 4) return;
  QImage image;
  if (pictKind_ == 4) {
    const QByteArray bmp = bmpFile(pict_);
    if (bmp.isEmpty() || !image.loadFromData(bmp, "BMP") || image.isNull()) return;
  } else if (!image.loadFromData(pict_, pictKind_ == 1 ? "PNG" : "JPEG") || image.isNull()) {
    return;
  }
  if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide) return;
  // Goal sizes are in twips, 15 to a pixel, and the scales in percent: a goal of 3000 at 50 gives
  // 3000 / 15 * 50 / 100 = 100 pixels. Without a goal the image's own size is scaled.
  const qreal w = picwGoal_ > 0 ? picwGoal_ / 15.0 : image.width();
  const qreal h = pichGoal_ > 0 ? pichGoal_ / 15.0 : image.height();
  const QSizeF size(w * scaleX_ / 100.0, h * scaleY_ / 100.0);
  if (!top().note || notes_.size() >= kMaxNoteEvents) return bodyImage(image, size, top().ch, top().para);
  ContentEvent e;
  e.kind = ContentEvent::Image;
  e.image = image;
  e.size = size;
  e.ch = top().ch;
  notes_.push_back(std::move(e));
  noteHasContent_ = true;
}

}  // namespace detail

void readRtfMarkup(QStringView markup, QTextDocument* doc) {
  const bool undo = doc->isUndoRedoEnabled();
  // Keeps the insertions from being recorded one by one. It also empties the undo history, so
  // after loading, the old content can't be brought back by undo.
  doc->setUndoRedoEnabled(false);
  doc->clear();
  detail::Parser(markup, doc).run();
  doc->setUndoRedoEnabled(undo);
}

}  // namespace vs::rtf
