#include "window/pagezoom.h"

#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>

namespace pevo {

int zoomStepAbove(int percent)
{
    const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
    return next == kZoomSteps.end() ? kZoomSteps.back() : *next;
}

int zoomStepBelow(int percent)
{
    const auto next = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
    return next == kZoomSteps.begin() ? kZoomSteps.front() : *std::prev(next);
}

PageZoom::PageZoom(QObject *parent)
    : QObject(parent)
{
}

void PageZoom::setPercent(int percent)
{
    percent = std::clamp(percent, kZoomSteps.front(), kZoomSteps.back());
    if (percent == m_percent)
        return;
    m_percent = percent;
    emit changed(percent);
}

void PageZoom::follow(QWebEngineView *view)
{
    const auto apply = [this, view] {
        const qreal factor = m_percent / 100.0;
        if (!qFuzzyCompare(view->zoomFactor(), factor))
            view->setZoomFactor(factor);
    };
    apply();
    connect(this, &PageZoom::changed, view, apply);
    // The engine keeps a zoom per site; a page from another one starts at
    // its own until told again.
    connect(view->page(), &QWebEnginePage::loadFinished, view, apply);
}

} // namespace pevo
