#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace pevo {

// The find field's matching (friendfilter.h, 초성 included) over names as
// the history keeps them, CP949 bytes shown as the lists show them. A long
// history holds each friend's name many times: each is decoded and matched
// once.
class NameFilter {
public:
    explicit NameFilter(QString query = {});

    const QString &query() const { return m_query; }
    // Matches every name.
    bool isEmpty() const { return m_query.isEmpty(); }
    bool matches(const QByteArray &name);

private:
    QString m_query;
    QHash<QByteArray, bool> m_seen;
};

} // namespace pevo
