#include "history/pagedmodel.h"

#include <utility>

namespace pevo {

PagedModelBase::PagedModelBase(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_readOn.setSingleShot(true);
    m_readOn.setInterval(0);
    connect(&m_readOn, &QTimer::timeout, this, [this] { readOn(); });
}

void PagedModelBase::readOnLater()
{
    m_readOn.start();
    if (!std::exchange(m_searching, true))
        emit searchingChanged(true);
}

void PagedModelBase::stopReading()
{
    m_readOn.stop();
    if (std::exchange(m_searching, false))
        emit searchingChanged(false);
}

} // namespace pevo
