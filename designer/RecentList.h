#pragma once

#include <QString>
#include <QStringList>

// Whether two report paths name the same file: their canonical native forms (links
// resolved, "." and ".." gone) are equal, letter case included.
bool SamePath(const QString& a, const QString& b);

// The recent-reports list: at most nine paths, the most recent first. The main window
// keeps the list the settings hold; each designer window's File menu shows a copy.
class RecentList
{
public:
    static constexpr int MaxItems = 9;

    // One path per item; an empty path marks a free item. There is always one item.
    const QStringList& tags() const { return m_tags; }
    int count() const { return int(m_tags.size()); }
    // The paths in use, in order (up to the first free item).
    QStringList paths() const;
    // "&1 path", "&2 path", ... for the paths in use, as menu items: an "&" of a path is
    // doubled, so that the menu shows it rather than taking the letter after it as a key.
    QStringList captions() const;
    bool enabled() const { return m_enabled; }

    // Puts a path on the list. Appending (while loading) fills the last item; otherwise
    // the path moves to the top, a copy of it further down goes, and on a full list the
    // last entry falls off.
    void Add(const QString& path, bool fpAppend);
    void Remove(int index);
    void Clear();
    // Settings VorlaneDesigner/AppSettings Recent0..Recent8: loading stops at the first
    // empty value; saving writes all nine keys.
    void Load();
    void Save() const;
    // Makes this list a copy of `other`.
    void CopyFrom(const RecentList& other) { *this = other; }

private:
    void refresh();
    QStringList m_tags{QString()};
    bool m_enabled = false;
};
