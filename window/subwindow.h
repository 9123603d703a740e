#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QWebEngineProfile;

namespace pevo {

class EmbeddedWB;

// The window that receives the pages' pop-up windows. It stays on top of
// ordinary windows, its browser fills it, and it closes itself when its page
// closes the window. It opens over the middle of its owner's window; where
// the compositor places windows itself (Wayland), it is that window's
// transient and the compositor decides.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    static inline const QByteArray kUserAgent = "Mozilla/4.0(Compatible;)";

    TForm2(QWebEngineProfile *profile, QWidget *owner);

    EmbeddedWB *EmbeddedWB1;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QPushButton *Button1;

    void EmbeddedWB1WindowClosing();
    void EmbeddedWB1Resize();
    void Button1Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The top-left corner of this window's frame centred over owner's,
    // moved wholly onto owner's screen.
    QPoint centredOver(const QWidget *owner) const;
};

} // namespace pevo
