#pragma once

#include <QString>
#include <memory>

namespace ado {
class Connection;
}
namespace gdi {
class Picture;
}

// The value of a query field: the first column of the first row of `sql` on the
// connection, as text. No row, no connection or any error give the empty text; long
// text and binary columns are read whole.
QString FieldQueryValue(ado::Connection* connection, const QString& sql);

// A picture file named by a field's value. The path comes from report data, so only a
// regular file of at most MaxFieldPictureBytes is read; anything else gives null.
constexpr qint64 MaxFieldPictureBytes = qint64(64) * 1024 * 1024;
std::shared_ptr<gdi::Picture> LoadFieldPicture(const QString& path);
