#pragma once

#include "history/visit.h"

#include <QByteArray>

// The history as CSV (RFC 4180): UTF-8, CR LF line ends, a header line, then
// one line per visit: member id, friend tid, name, time in ISO 8601 UTC with
// milliseconds, how the visit started.
namespace pevo::historycsv {

QByteArray header();
QByteArray line(const Visit &visit);

// A field quoted when it holds a comma, a quote, CR or LF, quotes doubled.
QByteArray field(const QByteArray &utf8);

} // namespace pevo::historycsv
