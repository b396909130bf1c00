// Code page 1251, the 8-bit encoding of the system's Cyrillic text files.
#pragma once

#include <QByteArray>
#include <QString>

namespace tv {

// Every byte has a character: the one byte the code page leaves open (0x98) reads as U+0098, so bytes survive a
// round trip.
QString DecodeCp1251(QByteArrayView bytes);

// A character the code page lacks is written as '?'.
QByteArray EncodeCp1251(QStringView text);

}  // namespace tv
