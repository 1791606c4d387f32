#include "propcache/PropertyItem.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"

void PropertyItem::setDataType(const QString& type)
{
    const QString t = vb::ucase(vb::trimBlanks(type)).left(1);
    if (t == QLatin1String("T") || t == QLatin1String("N") || t == QLatin1String("D") ||
        t == QLatin1String("B"))
        m_dataType = t;
    else
        m_dataType = QStringLiteral("T");
}

vb::Variant PropertyItem::invoke(const QString& name, vb::CallType type,
                                 std::span<vb::Variant> args)
{
    const QString member = vb::foldCase(name);
    const bool get = type == vb::CallType::PropertyGet || type == vb::CallType::Method;
    const bool put = type == vb::CallType::PropertyLet || type == vb::CallType::PropertySet;
    if (put && args.empty())
        throw vb::Error::runtime(vb::err::WrongArgumentCount);

    if (member.isEmpty() || member == QLatin1String("VALUE")) {
        if (get && args.empty())
            return m_value;
        if (put && args.size() == 1) {
            m_value = args.back();
            return {};
        }
        throw vb::Error::runtime(vb::err::WrongArgumentCount);
    }
    if (!args.empty() && get)
        throw vb::Error::runtime(vb::err::WrongArgumentCount);
    if (member == QLatin1String("CAPTION")) {
        if (get)
            return vb::Variant(m_caption);
        m_caption = vb::toString(args.back());
        return {};
    }
    if (member == QLatin1String("NAME")) {
        if (get)
            return vb::Variant(m_name);
        m_name = vb::toString(args.back());
        return {};
    }
    if (member == QLatin1String("DATATYPE")) {
        if (get)
            return vb::Variant(m_dataType);
        setDataType(vb::toString(args.back()));
        return {};
    }
    if (member == QLatin1String("INDEX") && get)
        return vb::Variant(qint32(m_index));
    throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
}
