#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace ado {

// What reads a connection string on its way to an ODBC database. unixODBC's driver manager
// reads it first, for the keys it acts on itself (the driver to load, a file data source,
// attributes of its own), then hands it to the driver, which reads it by a grammar of its
// own. docs/internals.md ("How ODBC drivers read a connection string") writes down each
// grammar; the readers below follow them, each as the real one reads, faults included.
enum class OdbcReader
{
    DriverManager,
    SQLite,     // the SQLite ODBC drivers
    PostgreSQL, // psqlODBC
    FreeTDS,
    MDBTools,
};

// What the program knows of a driver: the reader of its strings (none: a driver whose
// grammar it does not know), and whether it takes the program's UTF-16 string as it is.
// A driver with ANSI entry points only is handed the string by the driver manager,
// converted, or, where the conversion fails, as the low byte of each UTF-16 unit.
struct OdbcDriverKind
{
    std::optional<OdbcReader> reader;
    bool wide = false;
};

// The kind of the driver in the library file `libraryFile` (a path or a file name).
OdbcDriverKind odbcDriverKind(const QString& libraryFile);

// One key as a reader takes it from a text: the key as written, the value as the driver
// uses it, and where in the text (in bytes) the key begins.
struct OdbcEntry
{
    QByteArray key;
    QByteArray value;
    qsizetype at = 0;
};

// The keys `reader` reads from `text` (the bytes it receives, read up to the first NUL as
// C does), in order, every copy of a key included; nullopt when it refuses the text.
// MDB Tools reads one key only: its data source, else its file.
std::optional<QList<OdbcEntry>> readOdbcString(OdbcReader reader, const QByteArray& text);

// The connection string for the driver `label` of kind `kind`: `pairs` in order, the first
// the driver manager's DRIVER or DSN, each written as that driver reads values. Raises a
// provider error (source `source`) when the string cannot be given to the driver safely,
// as the driver manager and the driver will split it: a key either of them acts on to load
// code or to read or write a file named in the string (the error names the key), a key
// hidden in a value that either would read as a key of its own (the error names the key
// and the value), and a value the driver would read otherwise than it stands (the error
// names its key).
QString composeOdbcString(const QString& label, const OdbcDriverKind& kind,
                          const QList<std::pair<QString, QString>>& pairs, const QString& source);

} // namespace ado
