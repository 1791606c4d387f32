// The reader of type-description files (D-Bus introspection documents with
// enumerations): any bytes either read or are refused with the error of a type library
// that does not load; what reads has named types, each name once, and every type,
// parameter and constant has its text. The same bytes also go to the D-Bus signature
// parser alone, whose every answer is a type with a name.

#include "fuzz/FuzzSupport.h"
#include "typelens/description/DescriptionFile.h"

#include <QSet>

namespace {

using namespace typelens;

void requireNamedType(const TypeDesc& type, const QString& where)
{
    const QString text = TypeDescToText(type);
    fuzz::require(!text.isEmpty() && !text.contains(QLatin1String("BAD VARTYPE")),
                  "a type without a name", where + QStringLiteral(": ") + text);
}

void checkTypes(const QList<DescribedType>& types)
{
    QSet<QString> names;
    for (const DescribedType& t : types) {
        fuzz::require(!t.name.isEmpty(), "a type without a name");
        fuzz::require(!names.contains(t.name), "a type listed twice", t.name);
        names.insert(t.name);
        for (const FuncDesc& f : t.functions) {
            requireNamedType(f.result, t.name + QLatin1Char('.') + f.name);
            fuzz::require(f.optionalCount >= -1 && f.optionalCount <= f.params.size(),
                          "an optional count beyond the parameters", f.name);
            for (qsizetype k = 0; k < f.params.size(); ++k) {
                const ParamDesc& p = f.params.at(k);
                requireNamedType(p.type, f.name + QLatin1Char(' ') + p.name);
                const QString text =
                    ParamText(p, CountsAsOptional(int(k), int(f.params.size()), f.optionalCount));
                fuzz::require(text.endsWith(QLatin1Char(' ') + p.name),
                              "a parameter text that does not end with its name", text);
            }
        }
        for (const VarDesc& v : t.members) {
            requireNamedType(v.type, t.name + QLatin1Char('.') + v.name);
            const QString text = VarDescToText(v);
            fuzz::require(text.startsWith(QLatin1String("const ")),
                          "a member text that is no constant", text);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    try {
        checkTypes(readDescription(bytes));
    } catch (const vb::Error& e) {
        fuzz::require(e.number() == TypeLibraryError,
                      "a description refused with another error than a library's", e.description());
        fuzz::require(!e.description().isEmpty(), "a refusal that says nothing");
    }
    // Signatures are short; a long input only repeats what the reader above parsed.
    if (size <= 1024)
        requireNamedType(typeOfSignature(fuzz::utf8Of(data, size)), QStringLiteral("signature"));
    return 0;
}
