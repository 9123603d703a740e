#!/usr/bin/env bash
# Makes the README's screenshot (docs/screenshot.png, or the file given): the
# real window under Xvfb, logged in to the stand-in as demo@pevo.test with the
# stored automatic login of a prepared peVO.ini in a temporary data folder,
# one friend visited and the pointer on that row of the visited list, whose
# tooltip shows the last visit.
name=screenshot.sh
default_out=docs/screenshot.png
source "$(dirname "$0")/screenshot-session.sh"

# The login, the friend page and the own mini-homepage.
sleep 12
# A double-click on the friend list's first row visits it and moves it to
# the visited list, where the pointer then rests.
xdotool mousemove --window "$window" 170 572 click --repeat 2 --delay 100 1
sleep 3
# Qt shows tooltips for the window that has the focus only.
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$window" 420 572
sleep 1
xdotool mousemove --window "$window" 425 573
sleep 3
# The tooltip is a window of its own: take the screen where the window is.
eval "$(xdotool getwindowgeometry --shell "$window")"
mkdir -p "$(dirname "$out")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "screenshot.sh: wrote $out"
