#include "history/namefilter.h"

#include "history/historytext.h"
#include "lists/friendfilter.h"

namespace pevo {

NameFilter::NameFilter(QString query)
    : m_query(std::move(query))
{
}

bool NameFilter::matches(const QByteArray &name)
{
    if (isEmpty())
        return true;
    const auto seen = m_seen.constFind(name);
    if (seen != m_seen.cend())
        return *seen;
    const bool match = friendNameMatches(shownName(name), m_query);
    m_seen.insert(name, match);
    return match;
}

} // namespace pevo
