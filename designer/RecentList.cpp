/*
 * Keeps the recent-reports list as a string list in which the first empty item ends the paths in
 * use, and stores it under numbered settings keys. Load rebuilds the list through Add in append
 * mode. The menus read paths() and captions(), and refresh() sets the enabled flag from whether
 * any path is in use.
 */
#include "designer/RecentList.h"

#include "platform/settings/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString App = QStringLiteral("VorlaneDesigner");
const QString Section = QStringLiteral("AppSettings");
} // namespace

bool SamePath(const QString& a, const QString& b)
{
    // An empty path equals only another empty path and is never canonicalised.
    if (a.isEmpty() || b.isEmpty())
        return a == b;
    auto canonical = [](const QString& p) {
        const QFileInfo info(p);
        const QString c = info.canonicalFilePath();
        // canonicalFilePath is empty for a file that does not exist, so such a path is compared in
        // its cleaned absolute form instead.
        return QDir::toNativeSeparators(c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c);
    };
    return canonical(a) == canonical(b);
}

QStringList RecentList::paths() const
{
    QStringList out;
    for (const QString& t : m_tags) {
        if (t.isEmpty())
            break;
        out << t;
    }
    return out;
}

QStringList RecentList::captions() const
{
    QStringList out;
    const QStringList p = paths();
    for (int i = 0; i < p.size(); ++i)
        out << QStringLiteral("&") + QString::number(i + 1) + QStringLiteral(" ") +
                   QString(p[i]).replace(u'&', QLatin1String("&&"));
    return out;
}

void RecentList::refresh()
{
    m_enabled = !paths().isEmpty();
}

void RecentList::Add(const QString& path, bool fpAppend)
{
    int u = count() - 1;
    int i = 0;
    // i stops at the first free item or at an exact string copy of path. If it ends past u, the
    // list held neither.
    while (i <= u && !m_tags[i].isEmpty() && m_tags[i] != path)
        ++i;
    if (i > u && u < MaxItems - 1) {
        m_tags << QString();
        u = u + 1;
        i = u;
    }
    if (fpAppend) {
        m_tags[u] = path;
    } else {
        if (i > MaxItems - 1)
            i = MaxItems - 1;
        // Shifting down from i closes the gap left by the moved copy or the free item. For
        // example, [A, B, C] with Add(B) becomes [A, A, C] and then [B, A, C]. On a full list with
        // a new path, i is clamped to 8, so the last entry is overwritten.
        for (int j = i; j >= 1; --j)
            m_tags[j] = m_tags[j - 1];
        m_tags[0] = path;
        refresh();
    }
    m_enabled = true;
}

void RecentList::Remove(int index)
{
    if (index < 0 || index >= count())
        return;
    m_tags.removeAt(index);
    // The list always keeps at least one item, which is a free one once the last path is removed.
    if (m_tags.isEmpty())
        m_tags << QString();
    refresh();
}

void RecentList::Clear()
{
    m_tags = QStringList{QString()};
    m_enabled = false;
}

void RecentList::Load()
{
    Clear();
    for (int i = 0; i < MaxItems; ++i) {
        const QString v =
            settings::GetSetting(App, Section, QStringLiteral("Recent") + QString::number(i));
        if (v.isEmpty())
            break;
        Add(v, true);
    }
    refresh();
}

void RecentList::Save() const
{
    // Keys past the list's items are written empty, so a shorter list clears stale keys that Load
    // would otherwise read back.
    for (int i = 0; i < MaxItems; ++i)
        settings::SaveSetting(App, Section, QStringLiteral("Recent") + QString::number(i),
                              i < count() ? m_tags[i] : QString());
}
