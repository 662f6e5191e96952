#include "bindings/qt/MessageBox.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace spindl::qt {

namespace {

// The font title bars are drawn in, as far as Qt knows it: the system's
// title font, bold as most window managers draw it. Qt asks fontconfig for
// it each time, so the first box keeps its description for the others.
QFont titleFont()
{
    static const QString described = [] {
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        return font.toString();
    }();
    QFont font;
    font.fromString(described);
    return font;
}

} // namespace

MessageBox::MessageBox(QWidget* parent, const QString& title, const QString& text)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      text_(new QLabel(this)), ok_(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(title);
    text_->setTextFormat(Qt::PlainText);
    text_->setText(text);

    // A plain button: a standard one would look up a themed icon, and with
    // it load every image format plugin.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons);

    // Room beside the title for the title bar's icon and close button, and
    // the same on the other side, where a window manager centres the title.
    const QFontMetrics titleMetrics(titleFont());
    const int titleRoom = titleMetrics.horizontalAdvance(title) + 6 * titleMetrics.height();
    const QSize natural = sizeHint();
    setFixedSize(std::max(natural.width(), titleRoom), natural.height());
}

QString MessageBox::text() const
{
    return text_->text();
}

} // namespace spindl::qt
