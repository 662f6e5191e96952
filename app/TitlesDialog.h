#pragma once

#include "app/TitlesDesktop.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace spindl::app {

// "Disc Titles": the user's own titles of the disc in the drive. The artist,
// the album and a title for each track, filled in with what the player
// shows and where each came from; a choice among the releases the lookup
// found; "Look Up Again"; the check box "Look up titles online"; and, for a
// disc MusicBrainz does not know, a button that opens MusicBrainz's page for
// adding its TOC in the browser. OK saves the titles (TitleKeeper::save) and
// the check box (spindl.conf); a save that fails is said in the dialog,
// which stays open.
//
// It is not modal: the window plays on while it is open, and it follows
// the keeper (a lookup that comes back fills in what the user has not
// typed over; another disc starts it afresh).
class TitlesDialog final : public QDialog {
public:
    TitlesDialog(TitlesDesktop& titles, QWidget* parent);

    // Shows it (raised if it is open) filled in from what shows now.
    void showAnew();

    void accept() override;

private:
    struct Field {
        QLineEdit* edit = nullptr;
        QLabel* source = nullptr;
    };
    Field addField(QFormLayout* form, const QString& label);
    void fill(bool everything);
    void setField(Field& field, const std::string& text, titles::Source source, bool everything);

    TitlesDesktop& titles_;
    QLabel* identity_;
    QLabel* state_;
    Field artist_;
    Field album_;
    QFormLayout* trackForm_;
    std::vector<Field> tracks_;
    QComboBox* releases_;
    QPushButton* lookUpAgain_;
    QCheckBox* lookUp_;
    QPushButton* addDisc_;
    QLabel* problem_;
    std::string filledFor_; // the disc ID the fields were filled in for
};

} // namespace spindl::app
