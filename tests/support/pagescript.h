#pragma once

#include "tests/support/wait.h"

#include <QVariant>
#include <QWebEnginePage>
#include <memory>
#include <optional>

namespace pevo::test {

// Runs a script in the page and waits for its value; nothing when the page
// did not answer in time. A late answer lands in state of its own, never in
// this function's frame.
inline std::optional<QVariant> runScriptSync(
    QWebEnginePage &page, const QString &script, int timeoutMs = 20000)
{
    struct Answer {
        bool done = false;
        QVariant value;
    };
    const auto answer = std::make_shared<Answer>();
    page.runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->done = true;
    });
    if (!waitUntil([&] { return answer->done; }, timeoutMs))
        return std::nullopt;
    return answer->value;
}

} // namespace pevo::test
