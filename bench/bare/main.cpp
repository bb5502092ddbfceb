// SPDX-License-Identifier: MIT
// The yardstick for Pinlet's benchmarks: a bare Qt 6 program with one frameless stay-on-top
// window that holds one QLineEdit, nothing else.
#include <QApplication>
#include <QLineEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLineEdit edit;
    edit.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    edit.setWindowTitle(QStringLiteral("bare"));
    edit.setGeometry(100, 100, 200, 20);
    edit.setText(QStringLiteral("文字テスト"));
    edit.show();
    return app.exec();
}
