#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QWebEngineProfile;

namespace pevo {

class EmbeddedWB;

// The window that receives the pages' pop-up windows. It stays on top of
// ordinary windows, its browser fills it, and it closes itself when its page
// closes the window.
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
};

} // namespace pevo
