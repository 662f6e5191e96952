#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace spindl::qt {

// The window's modal box: a text and a plain OK button, no icon. Return,
// Enter and Escape close it as the button does. The title bar offers only
// the close button, and the box is wide enough for its title to show in
// full beside it. A fixed size.
class MessageBox final : public QDialog {
public:
    // `text` is plain text; '\n' breaks its lines. A null `parent` makes a
    // box of its own.
    MessageBox(QWidget* parent, const QString& title, const QString& text);

    QString text() const;
    QPushButton* okButton() const { return ok_; }

private:
    QLabel* text_;
    QPushButton* ok_;
};

} // namespace spindl::qt
