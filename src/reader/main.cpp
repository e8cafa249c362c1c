// Reader: the voice reader of Quillmate, started by its "Voice Reading" button.
#include "readerwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmate Reader"));
    qm::ReaderWindow window;
    window.show();
    return app.exec();
}
