// The yardstick of the print bench: a bare Qt program that draws one line of text into a PDF and ends.
#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    QPainter painter(&writer);
    painter.setFont(QFont("Liberation Sans", 10));
    painter.drawText(QPointF(500, 500), "Jedna řádka");
    painter.end();
    std::printf("%lld\n", static_cast<long long>(buffer.size()));
    return 0;
}
