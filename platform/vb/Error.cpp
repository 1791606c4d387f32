/*
 * Builds and describes vb::Error, the exception that carries a VB runtime error's number, source
 * and description. Errors come from the three-part constructor or from runtime(), which takes its
 * description from a fixed table of standard texts keyed by number. reraisedFrom() copies an error
 * and gives it a longer source. what() joins all three parts into a cached std::string for
 * standard handlers. currentExceptionText() produces the same kind of text inside a catch-all
 * handler by rethrowing the exception being handled.
 */
#include "platform/vb/Error.h"

#include <QHash>
#include <new>

namespace vb {

// Source and description arrive by value and are moved into the members.
Error::Error(int number, QString source, QString description)
    : m_number(number), m_source(std::move(source)), m_description(std::move(description))
{}

// The description is looked up by number: runtime(13) gets "Type mismatch", while a number absent
// from the table gets an empty description rather than an error.
Error Error::runtime(int number, const QString& source)
{
    return Error(number, source, standardDescription(number));
}

// The error is returned as a copy, so the error that was caught stays as it was and a caller can
// still rethrow that one.
Error Error::reraisedFrom(const QString& source) const
{
    Error e(*this);
    // The new source is glued on with no separator: a caller source of "A->" on an error from "B"
    // gives "A->B". Number and description carry over unchanged.
    e.m_source = source + e.m_source;
    return e;
}

// The text is rebuilt on every call into the mutable m_what, so a const error can hand out a
// pointer. That pointer stays valid until the next what() on the same object, or until the object
// is destroyed.
const char* Error::what() const noexcept
{
    // what() is noexcept, so an escaping exception would terminate the program. The catch below
    // turns an allocation failure into a fixed literal instead.
    try {
        // Number 11, source "Calc" and description "Division by zero" give "Error 11 (Calc):
        // Division by zero". The two-argument arg() fills %2 and %3 in one pass, so a "%3" inside
        // the source is not replaced again.
        m_what = QStringLiteral("Error %1 (%2): %3")
                     .arg(m_number)
                     .arg(m_source, m_description)
                     .toStdString();
        return m_what.c_str();
    } catch (const std::bad_alloc&) {
        // Out of memory the text cannot be made; the error itself stays intact.
        return "vb::Error (no memory for its text)";
    }
}

// Must only be called while an exception is being handled: a bare rethrow with no active exception
// calls std::terminate.
const char* currentExceptionText()
{
    try {
        // Rethrows the exception that is active so that its type can be tested by the handlers
        // below. The exception object is not copied.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        // Thrown values of any other type, such as plain integers, have no what(), so they get a
        // fixed text.
        return "an exception of no standard type";
    }
}

// The table covers runtime, syntax and regular-expression errors. Several numbers share a text,
// such as 7 and 1001.
QString Error::standardDescription(int number)
{
    // As a function-local static, the table is built once on the first call, and C++ makes that
    // first initialization thread-safe.
    static const QHash<int, QString> texts = {
        {5, QStringLiteral("Invalid procedure call or argument")},
        {6, QStringLiteral("Overflow")},
        {7, QStringLiteral("Out of memory")},
        {9, QStringLiteral("Subscript out of range")},
        {10, QStringLiteral("This array is fixed or temporarily locked")},
        {11, QStringLiteral("Division by zero")},
        {13, QStringLiteral("Type mismatch")},
        {14, QStringLiteral("Out of string space")},
        {17, QStringLiteral("Can't perform requested operation")},
        {28, QStringLiteral("Out of stack space")},
        {35, QStringLiteral("Sub or Function not defined")},
        {48, QStringLiteral("Error in loading DLL")},
        {51, QStringLiteral("Internal error")},
        {53, QStringLiteral("File not found")},
        {57, QStringLiteral("Device I/O error")},
        {58, QStringLiteral("File already exists")},
        {61, QStringLiteral("Disk full")},
        {67, QStringLiteral("Too many files")},
        {70, QStringLiteral("Permission denied")},
        {75, QStringLiteral("Path/File access error")},
        {76, QStringLiteral("Path not found")},
        {91, QStringLiteral("Object variable not set")},
        {92, QStringLiteral("For loop not initialized")},
        {94, QStringLiteral("Invalid use of Null")},
        {322, QStringLiteral("Can't create necessary temporary file")},
        {424, QStringLiteral("Object required")},
        {429, QStringLiteral("ActiveX component can't create object")},
        {430, QStringLiteral("Class doesn't support Automation")},
        {432, QStringLiteral("File name or class name not found during Automation operation")},
        {438, QStringLiteral("Object doesn't support this property or method")},
        {440, QStringLiteral("Automation error")},
        {445, QStringLiteral("Object doesn't support this action")},
        {446, QStringLiteral("Object doesn't support named arguments")},
        {447, QStringLiteral("Object doesn't support current locale setting")},
        {448, QStringLiteral("Named argument not found")},
        {449, QStringLiteral("Argument not optional")},
        {450, QStringLiteral("Wrong number of arguments or invalid property assignment")},
        {451, QStringLiteral("Object not a collection")},
        {453, QStringLiteral("Specified DLL function not found")},
        {455, QStringLiteral("Code resource lock error")},
        {457, QStringLiteral("This key is already associated with an element of this collection")},
        {458, QStringLiteral("Variable uses an Automation type not supported in VBScript")},
        {462, QStringLiteral("The remote server machine does not exist or is unavailable")},
        {481, QStringLiteral("Invalid picture")},
        {500, QStringLiteral("Variable is undefined")},
        {501, QStringLiteral("Illegal assignment")},
        {502, QStringLiteral("Object not safe for scripting")},
        {503, QStringLiteral("Object not safe for initializing")},
        {504, QStringLiteral("Object not safe for creating")},
        {505, QStringLiteral("Invalid or unqualified reference")},
        {506, QStringLiteral("Class not defined")},
        {507, QStringLiteral("An exception occurred")},
        {1001, QStringLiteral("Out of memory")},
        {1002, QStringLiteral("Syntax error")},
        {1003, QStringLiteral("Expected ':'")},
        {1005, QStringLiteral("Expected '('")},
        {1006, QStringLiteral("Expected ')'")},
        {1007, QStringLiteral("Expected ']'")},
        {1010, QStringLiteral("Expected identifier")},
        {1011, QStringLiteral("Expected '='")},
        {1012, QStringLiteral("Expected 'If'")},
        {1013, QStringLiteral("Expected 'To'")},
        {1014, QStringLiteral("Expected 'End'")},
        {1015, QStringLiteral("Expected 'Function'")},
        {1016, QStringLiteral("Expected 'Sub'")},
        {1017, QStringLiteral("Expected 'Then'")},
        {1018, QStringLiteral("Expected 'Wend'")},
        {1019, QStringLiteral("Expected 'Loop'")},
        {1020, QStringLiteral("Expected 'Next'")},
        {1021, QStringLiteral("Expected 'Case'")},
        {1022, QStringLiteral("Expected 'Select'")},
        {1023, QStringLiteral("Expected expression")},
        {1024, QStringLiteral("Expected statement")},
        {1025, QStringLiteral("Expected end of statement")},
        {1026, QStringLiteral("Expected integer constant")},
        {1027, QStringLiteral("Expected 'While' or 'Until'")},
        {1028, QStringLiteral("Expected 'While', 'Until' or end of statement")},
        {1029, QStringLiteral("Expected 'With'")},
        {1030, QStringLiteral("Identifier too long")},
        {1031, QStringLiteral("Invalid number")},
        {1032, QStringLiteral("Invalid character")},
        {1033, QStringLiteral("Unterminated string constant")},
        {1034, QStringLiteral("Unterminated comment")},
        {1037, QStringLiteral("Invalid use of 'Me' keyword")},
        {1038, QStringLiteral("'loop' without 'do'")},
        {1039, QStringLiteral("Invalid 'exit' statement")},
        {1040, QStringLiteral("Invalid 'for' loop control variable")},
        {1041, QStringLiteral("Name redefined")},
        {1042, QStringLiteral("Must be first statement on the line")},
        {1043, QStringLiteral("Cannot assign to non-ByVal argument")},
        {1044, QStringLiteral("Cannot use parentheses when calling a Sub")},
        {1045, QStringLiteral("Expected literal constant")},
        {1046, QStringLiteral("Expected 'In'")},
        {1047, QStringLiteral("Expected 'Class'")},
        {1048, QStringLiteral("Must be defined inside a Class")},
        {1049, QStringLiteral("Expected Let or Set or Get in property declaration")},
        {1050, QStringLiteral("Expected 'Property'")},
        {1051,
         QStringLiteral("Number of arguments must be consistent across properties specification")},
        {1052, QStringLiteral("Cannot have multiple default property/method in a Class")},
        {1053, QStringLiteral("Class initialize or terminate do not have arguments")},
        {1054, QStringLiteral("Property set or let must have at least one argument")},
        {1055, QStringLiteral("Unexpected 'Next'")},
        {1056,
         QStringLiteral("'Default' can be specified only on 'Property' or 'Function' or 'Sub'")},
        {1057, QStringLiteral("'Default' specification must also specify 'Public'")},
        {1058, QStringLiteral("'Default' specification can only be on Property Get")},
        {5017, QStringLiteral("Syntax error in regular expression")},
        {5018, QStringLiteral("Unexpected quantifier")},
        {5019, QStringLiteral("Expected ']' in regular expression")},
        {5020, QStringLiteral("Expected ')' in regular expression")},
        {5021, QStringLiteral("Invalid range in character set")},
        {32811, QStringLiteral("Element not found")},
    };
    // QHash::value returns a default-constructed QString for a missing key, so an unknown number
    // yields an empty string.
    return texts.value(number);
}

} // namespace vb
