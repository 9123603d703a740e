// Times the friend-page scan on generated friend pages against the
// step-by-step delete-from-the-front scan and against one memmem pass over the page.

#include "bench/brief.h"
#include "platform/codepage.h"
#include "site/friendscan.h"
#include "site/textops.h"
#include "tests/site/literal_friend_scan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile qsizetype g_sink;

QString hangulSyllables(std::mt19937 &rng, int count)
{
    std::uniform_int_distribution<int> syllable(0xAC00, 0xD7A3);
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(syllable(rng));
    return s;
}

// Markup around the list as the browser serialises the friend page: upper
// case tags, unquoted attribute values, "&amp;" inside them.
QByteArray friendPage(int entries, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> length(2, 4);
    std::uniform_int_distribution<int> tid(10000000, 99999999);
    QString html = QStringLiteral(
        "<HEAD><TITLE>싸이월드 미니홈피</TITLE>\r\n"
        "<META http-equiv=Content-Type content=\"text/html; charset=ks_c_5601-1987\">\r\n"
        "<LINK href=\"/css/pims.css\" type=text/css rel=stylesheet>\r\n"
        "<SCRIPT language=javascript>\r\nvar myuser_id=\"20061004\";\r\n");
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("function go%1(u) { if (u != '') top.location.href = u; }\r\n")
                    .arg(i);
    html += QStringLiteral("</SCRIPT></HEAD>\r\n<BODY leftMargin=0 topMargin=0>\r\n"
                           "<TABLE cellSpacing=0 cellPadding=0 width=\"100%\" border=0>\r\n"
                           "<TBODY><TR><TD class=onedeg>\r\n"
                           "<SELECT class=select1 onchange=go0(this.value) name=onedeg>"
                           "<OPTION value=\"\" selected>일촌 파도타기</OPTION>\r\n");
    for (int i = 0; i < entries; ++i) {
        html += QStringLiteral("<OPTION value=/pims/main/pims_main.asp?tid=%1&amp;inmec=ok>%2(%3)"
                               "</OPTION>\r\n")
                    .arg(tid(rng))
                    .arg(hangulSyllables(rng, length(rng)), hangulSyllables(rng, length(rng)));
    }
    html += QStringLiteral("</SELECT></TD></TR></TBODY></TABLE>\r\n");
    for (int i = 0; i < 40; ++i)
        html += QStringLiteral("<DIV class=foot><A href=\"/help/%1.asp\">도움말 %1</A></DIV>\r\n")
                    .arg(i);
    html += QStringLiteral("</BODY>");
    return pevo::cp949::fromUnicode(html);
}

// Qt moves the start of an array instead of its bytes when the front goes;
// this delete moves the rest of the text on every pass, as a memmove-based one does.
void removeByCopying(QByteArray &text, int index, int count)
{
    pevo::text::remove(text, index, count);
    text = QByteArray(text.constData(), text.size());
}

// f's result is destroyed after the clock stops: freeing the rows is the
// caller's cost, not the scan's.
template <typename F> double medianMicroseconds(int runs, F &&f)
{
    runs = pevo::bench::sized(runs, 1);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const auto result = f();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        g_sink = qsizetype(sizeof result);
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[runs / 2];
}

} // namespace

int main()
{
    using pevo::testing::literalFriendScan;
    // Same length as the start marker; not anywhere in the pages.
    static const char absent[] = "<OPTION value=/pims/main/pims_main.aspx";
    std::mt19937 rng(20061004);

    std::printf("friend-page scan, medians of repeated runs, times in microseconds\n"
                "literal: the step-by-step scan with Qt's delete (drops the front in place)\n"
                "copying: the step-by-step scan with a delete that moves the rest of the page\n"
                "memmem: one pass for an absent %zu-byte string\n\n",
        std::strlen(absent));
    std::printf("%7s %8s %8s %9s %7s %10s %7s %8s %7s\n", "entries", "bytes", "scan", "literal",
        "x scan", "copying", "x scan", "memmem", "scan/mm");
    for (const int entries : { 100, 1000, pevo::bench::sized(10000, 100) }) {
        const QByteArray page = friendPage(entries, rng);
        const QList<pevo::FriendEntry> rows = pevo::scanFriendPage(page);
        if (rows.size() != entries || rows != literalFriendScan(page)
            || rows != literalFriendScan(page, removeByCopying)) {
            std::fprintf(stderr, "the scans disagree on the generated page\n");
            return 1;
        }
        const bool big = entries >= 10000;
        const double scan
            = medianMicroseconds(big ? 51 : 201, [&] { return pevo::scanFriendPage(page); });
        const double literal
            = medianMicroseconds(big ? 11 : 51, [&] { return literalFriendScan(page); });
        const double copying = medianMicroseconds(
            big ? 3 : 11, [&] { return literalFriendScan(page, removeByCopying); });
        const double memmem = medianMicroseconds(big ? 201 : 1001, [&] {
            g_sink = ::memmem(page.constData(), size_t(page.size()), absent, sizeof absent - 1)
                != nullptr;
            return 0;
        });
        std::printf("%7d %8lld %8.1f %9.1f %7.1f %10.1f %7.1f %8.1f %7.2f\n", entries,
            static_cast<long long>(page.size()), scan, literal, literal / scan, copying,
            copying / scan, memmem, scan / memmem);
    }
    std::printf("\ngoal: scan/mm at 10000 entries within 10\n");
    return 0;
}
