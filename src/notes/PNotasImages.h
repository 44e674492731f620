// The pictures of the notes windows: the window icon and the two decorative
// images of the note form, our own SVGs built into the program.
#pragma once

#include <QString>

namespace vs::notes {

inline const QString kBibleIcon = QStringLiteral(":/images/pnotas-bible.svg");
inline const QString kScrollImage = QStringLiteral(":/images/pnotas-scroll.svg");
inline const QString kTabletsImage = QStringLiteral(":/images/pnotas-tablets.svg");

}  // namespace vs::notes
