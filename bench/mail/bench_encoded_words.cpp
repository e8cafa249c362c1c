// Decoding a megabyte of encoded words (RFC 2047): header-like text as mail programs write
// it (UTF-8, GB2312 and Latin-1 words, base64 and Q, with plain text between) and crafted
// text meant to make a decoder search again and again. Prints the median time of each
// beside the 50 ms anchor.
#include "benchutil.h"
#include "encodedword.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>
#include <vector>

using namespace qm;

namespace {

constexpr qsizetype kSize = 1 << 20;
constexpr double kAnchorMs = 50;

QString word(QRandomGenerator &r)
{
    static const char *const words[] = {
        "=?UTF-8?B?5Lya6K6u6K6w5b2V?=", // meeting minutes
        "=?utf-8?Q?R=C3=A9sum=C3=A9_du_projet?=",
        "=?gb2312?B?xOO6w6Osx+u72Li0?=",
        "=?GBK?B?0MLE6rPJuaY=?=",
        "=?iso-8859-1?Q?Caf=E9_=E0_10h?=",
        "=?UTF-8?B?8J+TjiBBbmhhbmc=?=", // an emoji and text
        "=?utf-8?q?J=C3=B6rg_M=C3=BCller?=",
    };
    return QString::fromLatin1(words[r.bounded(int(std::size(words)))]);
}

QString headerLike(QRandomGenerator &r)
{
    QString out;
    while (out.size() < kSize) {
        switch (r.bounded(4)) {
        case 0:
            out += QStringLiteral("Re: ");
            break;
        case 1:
            out += QStringLiteral(" <someone@example.org> ");
            break;
        default:
            break;
        }
        out += word(r) + (r.bounded(3) ? QStringLiteral(" ") : QStringLiteral("\r\n "));
    }
    return out;
}

QString repeated(const char *unit) { return QString::fromLatin1(unit).repeated(kSize / qsizetype(qstrlen(unit))); }

double medianMs(const QString &text, qsizetype *outSize)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        *outSize = DecodeEncodedWord(text).size();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return qmbench::median(times);
}

} // namespace

int main()
{
    QRandomGenerator r(2047);
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"header-like words, mixed charsets", headerLike(r)},
        {"adjacent UTF-8 base64 words", repeated("=?UTF-8?B?5L2g5aW9?=")},
        {"words never closed", repeated("=?x?Q?a ")},
        {"bare openings", repeated("=?")},
        {"one opening, then question marks", QStringLiteral("=?x?Q?a") + repeated("?")},
    };
    std::printf("Decoding 1 MB of encoded words (median of 5), anchor %.0f ms:\n", kAnchorMs);
    for (const auto &c : cases) {
        qsizetype size = 0;
        const double ms = medianMs(c.text, &size);
        std::printf("  %-36s %7.1f ms  (%.2fx the anchor)  %lld characters in, %lld out\n", c.what, ms, ms / kAnchorMs,
            static_cast<long long>(c.text.size()), static_cast<long long>(size));
    }
    return 0;
}
