#pragma once

#include <QObject>
#include <array>

class QWebEngineView;

namespace pevo {

// The zoom steps browsers offer, in percent.
inline constexpr std::array<int, 17> kZoomSteps { 25, 33, 50, 67, 75, 80, 90, 100, 110, 125, 150,
    175, 200, 250, 300, 400, 500 };
inline constexpr int kNormalZoom = 100;

// The first step above, or below, percent (which need not be a step); the
// last step at either end.
int zoomStepAbove(int percent);
int zoomStepBelow(int percent);

// One zoom for every page the program shows: the main browser and the
// pop-up windows follow it.
class PageZoom : public QObject {
    Q_OBJECT
public:
    explicit PageZoom(QObject *parent = nullptr);

    int percent() const { return m_percent; }
    // Kept within the first and last step.
    void setPercent(int percent);
    void zoomIn() { setPercent(zoomStepAbove(m_percent)); }
    void zoomOut() { setPercent(zoomStepBelow(m_percent)); }
    void reset() { setPercent(kNormalZoom); }

    // Shows the view's pages at this zoom from now on.
    void follow(QWebEngineView *view);

signals:
    void changed(int percent);

private:
    int m_percent = kNormalZoom;
};

} // namespace pevo
