// The simulator's LCD as the tests read it: the rows of a host's `lcd` dump, the
// keys that open the project's own pages, and a page as its editor draws it; one
// '#' for each dark pixel of the 128 x 64 LCD. A host is anything that takes a
// command line with send(): the headless host of the tests or the IDE's own.
#pragma once

#include "hmi/DisplayGraphicsScene.h"

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

namespace hmisim {

using Rows = std::vector<std::string>;

// The LCD rows of a host's output, in the order they came; 64 make one dump.
inline Rows lcdDumpRows(const std::string &out)
{
    Rows rows;
    size_t at = 0;
    while ((at = out.find("LCD ", at)) != std::string::npos) {
        const size_t end = out.find('\n', at);
        if (end == std::string::npos)
            break;
        if (end - at == 4 + 128)
            rows.push_back(out.substr(at + 4, 128));
        at = end;
    }
    return rows;
}

enum Key { KeyUp = 1, KeyDown = 2, KeyOk = 512 };

template <typename Host> void press(Host &host, int key)
{
    // held long enough for the HMI task to read it even on a loaded machine
    host.send("press " + std::to_string(key) + " 300");
    host.send("wait 200");
}

// Main menu, down, OK: "Custompages".
template <typename Host> void openCustomPages(Host &host)
{
    press(host, KeyOk);
    press(host, KeyDown);
    press(host, KeyOk);
}

// The page as its editor shows it.
inline Rows editorPicture(DisplayGraphicsScene *page)
{
    page->clearSelection();
    QImage image(128, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    page->render(&p, QRectF(0, 0, 128, 64), QRectF(0, 0, 128, 64), Qt::IgnoreAspectRatio);
    p.end();
    Rows rows(64, std::string(128, '.'));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                rows[size_t(y)][size_t(x)] = '#';
    return rows;
}

inline std::string join(const Rows &rows)
{
    std::string s;
    for (const std::string &r : rows)
        s += r + '\n';
    return s;
}

} // namespace hmisim
