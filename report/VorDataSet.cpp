#include "report/VorDataSet.h"

#include "common/Helpers.h"
#include "platform/vb/Convert.h"
#include "report/VorGroup.h"

VorDataSet::~VorDataSet()
{
    Destroy();
}

Vorbook* VorDataSet::ParentReport() const
{
    return ParentGroup ? ParentGroup->ParentReport() : nullptr;
}

void VorDataSet::Clear()
{
    for (int i = 1; i <= m_items.count(); ++i)
        m_items.item(i)->Destroy();
    m_items = {};
    m_position = 0;
}

void VorDataSet::Destroy()
{
    Clear();
    ParentGroup = nullptr;
}

void VorDataSet::AddData(const QString& spName, const QString& spQuery)
{
    const QString message = ValidateName(spName, QString());
    if (!message.isEmpty())
        throw vb::Error(vb::err::AutomationBase, QStringLiteral("VorDataSet.AddItem"), message);
    auto data = std::make_shared<VorData>();
    data->sName = spName;
    data->sQuery = spQuery;
    data->ParentList = this;
    m_items.add(data, spName);
}

VorDataPtr VorDataSet::GetData(const vb::Variant& vpIndex) const
{
    if (vpIndex.isNumber())
        return m_items.item(vb::toLong(vpIndex));
    return m_items.item(vb::toText(vpIndex));
}

void VorDataSet::RemoveData(const vb::Variant& vpIndex)
{
    const int pos =
        vpIndex.isNumber() ? vb::toLong(vpIndex) : m_items.positionOf(vb::toText(vpIndex));
    m_items.item(pos)->Destroy();
    m_items.remove(pos);
}
