// Values put into a text by a format in the printf manner, for the labels and read-outs of charts: the format comes
// from a project or an operator, so it is interpreted here and never handed to printf.
#pragma once

#include <QString>
#include <QStringView>

#include <span>

namespace tv {

// Formats values by a format in the printf manner without handing the format to printf: "%%" is a percent sign;
// %d, %i, %u, %f, %e, %g with flags "-", "0", "+", " ", a width and a precision each take the next value; any other
// text stands as it is. A conversion with no value left is dropped.
QString FormatValues(QStringView format, std::span<const double> values);

// A doubled percent sign for every one in a text that goes into such a format.
QString EscapePercent(QString text);

}  // namespace tv
