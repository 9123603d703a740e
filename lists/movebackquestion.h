#pragma once

#include <QString>

namespace pevo {

// Asked when a random visit finds the friend list empty. The two sentences
// are joined by a lone carriage return.
inline const QString kMoveBackQuestion = QStringLiteral(
    "모든 일촌에 방문 하셨습니다.\r방문하신 일촌을 다시 일촌 목록으로 돌리시겠습니까?");

// Shows the question in a modal information box centred on the screen;
// true when the user answers Yes.
bool askMoveBackQuestion();

} // namespace pevo
