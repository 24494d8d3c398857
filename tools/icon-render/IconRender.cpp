// icon-render: writes the program's picture as icon-theme icons, so that the
// menu and the tray show the same picture the window draws.
//
//   icon-render FOLDER SIZE...     writes FOLDER/<SIZE>x<SIZE>/apps/kavindo.png
#include "gui/MainBitmap.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: icon-render FOLDER SIZE...\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (size <= 0 || !QDir().mkpath(apps) || !kavindo::MainBitmap(size).save(apps + "/kavindo.png")) {
            std::fprintf(stderr, "icon-render: cannot write the %s pixel icon in %s\n", argv[i], argv[1]);
            return 1;
        }
    }
    return 0;
}
