// Makes the Base64 form of a text built into the program (the about texts, the start page
// address, the middler hosts), enciphered with the program's text cipher:
//
//     build/tools/encipherText "text to hide"      (or the text on standard input)
//
// The printed line goes into the source; the program reads it back with
// usefulFunctions::instance->textCipher().decryptText().
#include "classes/usefulFunctions.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString text;
    if (argc > 1) {
        text = QString::fromLocal8Bit(argv[1]);
    } else {
        QFile in;
        in.open(stdin, QIODevice::ReadOnly);
        text = QString::fromUtf8(in.readAll());
    }
    usefulFunctions useful;
    QTextStream(stdout) << useful.textCipher().encryptToBase64(text) << '\n';
    return useful.textCipher().lastError() == SimpleCrypt::ErrorNoError ? 0 : 1;
}
