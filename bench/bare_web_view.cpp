// A web view and nothing else, showing one small page: what the program's own start is compared against.
#include <QApplication>
#include <QWebEngineView>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWebEngineView view;
    view.resize(1440, 880);
    view.setHtml("<!doctype html><html lang=\"cs\"><body><h1 id=\"ready\">Přihlášení</h1></body></html>",
                 QUrl("talvoran-bare:blank"));
    view.show();
    return application.exec();
}
