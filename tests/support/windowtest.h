#pragma once

#include "tests/support/apptest.h"

#include <QObject>

namespace pevo::test {

// Base of the window test classes: the stand-in runs for the whole program,
// and every test function gets a fresh window on the notice page.
class WindowTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<ServiceProcess> service;
    std::unique_ptr<AppHarness> app;

private slots:
    void initTestCase()
    {
        service = startTestService();
        QVERIFY(service->isRunning());
    }

    void init()
    {
        app = openWindowOnNoticePage(*service);
        QVERIFY(app);
    }

    void cleanup()
    {
        app.reset();
        QVERIFY(service->isRunning());
    }
};

} // namespace pevo::test
