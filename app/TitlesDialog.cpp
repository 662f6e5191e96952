/*
 * Shows the titles of the disc in the drive for editing, with the choice of release and the online
 * setting. The keeper holds the data, and fill() copies it into the widgets, both when the dialog
 * is opened and when the keeper tells its listeners of a change. A full fill replaces everything,
 * while a partial one spares the fields the user has edited. Nothing typed reaches the keeper
 * before accept(), but choosing a release or looking up again acts on it at once.
 */
#include "app/TitlesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace spindl::app {

namespace {

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

QString sourceText(titles::Source source)
{
    return source == titles::Source::none ? QString() : text(std::string(titles::sourceName(source)));
}

// The lookup's own state is told first. Only when there is none do the reasons follow, a missing
// disc before a lookup that is switched off; with neither, the line stays empty.
QString lookupState(const titles::TitleKeeper& keeper, bool allowed)
{
    using Lookup = titles::TitleKeeper::Lookup;
    switch (keeper.lookup()) {
    case Lookup::asking: return QStringLiteral("Looking the disc up on MusicBrainz\u2026");
    case Lookup::found: return QStringLiteral("MusicBrainz knows this disc.");
    case Lookup::notFound: return QStringLiteral("MusicBrainz does not know this disc yet.");
    case Lookup::failed: return QStringLiteral("MusicBrainz could not be asked.");
    case Lookup::none: break;
    }
    if (!keeper.identity()) return QStringLiteral("There is no disc in the drive.");
    if (!allowed || !keeper.lookingUp()) return QStringLiteral("Titles are not looked up online.");
    return {};
}

} // namespace

TitlesDialog::TitlesDialog(TitlesDesktop& titles, QWidget* parent) : QDialog(parent), titles_(titles)
{
    setWindowTitle(QStringLiteral("Disc Titles"));
    setObjectName(QStringLiteral("discTitles"));
    auto* layout = new QVBoxLayout(this);
    identity_ = new QLabel(this);
    identity_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(identity_);

    auto* discForm = new QFormLayout;
    artist_ = addField(discForm, QStringLiteral("&Artist:"));
    album_ = addField(discForm, QStringLiteral("A&lbum:"));
    layout->addLayout(discForm);

    auto* trackArea = new QScrollArea(this);
    auto* trackPanel = new QWidget(trackArea);
    trackForm_ = new QFormLayout(trackPanel);
    trackArea->setWidget(trackPanel);
    trackArea->setWidgetResizable(true);
    trackArea->setMinimumHeight(220);
    layout->addWidget(trackArea, 1);

    auto* releaseRow = new QHBoxLayout;
    auto* releaseLabel = new QLabel(QStringLiteral("&Release:"), this);
    releases_ = new QComboBox(this);
    releases_->setObjectName(QStringLiteral("releases"));
    releases_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    releases_->setMinimumContentsLength(30);
    releaseLabel->setBuddy(releases_);
    lookUpAgain_ = new QPushButton(QStringLiteral("Look Up A&gain"), this);
    lookUpAgain_->setObjectName(QStringLiteral("lookUpAgain"));
    releaseRow->addWidget(releaseLabel);
    releaseRow->addWidget(releases_, 1);
    releaseRow->addWidget(lookUpAgain_);
    layout->addLayout(releaseRow);

    state_ = new QLabel(this);
    layout->addWidget(state_);
    addDisc_ = new QPushButton(QStringLiteral("A&dd This Disc to MusicBrainz\u2026"), this);
    addDisc_->setObjectName(QStringLiteral("addDisc"));
    layout->addWidget(addDisc_, 0, Qt::AlignLeft);
    lookUp_ = new QCheckBox(QStringLiteral("L&ook up titles online"), this);
    lookUp_->setObjectName(QStringLiteral("lookUpOnline"));
    layout->addWidget(lookUp_);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(problem_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TitlesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TitlesDialog::reject);

    // activated() comes only from the user's choice, so filling the box in fill() does not call
    // choose(). The index is the position in keeper.releases(), as fill() adds the items in that
    // order.
    connect(releases_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) titles_.keeper().choose(static_cast<std::size_t>(index));
    });
    connect(lookUpAgain_, &QPushButton::clicked, this, [this] { titles_.keeper().lookUpAgain(); });
    connect(addDisc_, &QPushButton::clicked, this, [this] {
        // The identity is read at the click, so the page is for the disc in the drive at that
        // moment.
        if (const auto& identity = titles_.keeper().identity())
            QDesktopServices::openUrl(QUrl(text(titles::attachUrl(titles_.musicBrainzBase(), *identity))));
    });
    // The listener may be called after the dialog is gone, when the QPointer reads null. A hidden
    // dialog is left alone, as showAnew() fills it in full before it shows.
    titles_.keeper().addListener([dialog = QPointer<TitlesDialog>(this)] {
        if (dialog && dialog->isVisible()) dialog->fill(false);
    });
    resize(600, 560);
}

TitlesDialog::Field TitlesDialog::addField(QFormLayout* form, const QString& label)
{
    // Made without a parent; the widget that the form's layout belongs to adopts them.
    Field field{new QLineEdit, new QLabel};
    field.source->setMinimumWidth(110);
    field.source->setForegroundRole(QPalette::PlaceholderText);
    auto* row = new QHBoxLayout;
    row->addWidget(field.edit, 1);
    row->addWidget(field.source);
    form->addRow(label, row);
    // A row whose field is a layout gets a label without a buddy. Setting it here makes the
    // label's shortcut, such as Alt+A for the artist, reach the line edit.
    if (auto* shown = qobject_cast<QLabel*>(form->labelForField(row))) shown->setBuddy(field.edit);
    return field;
}

void TitlesDialog::showAnew()
{
    // A full fill drops edits left over from an earlier, cancelled showing.
    fill(true);
    lookUp_->setChecked(titles_.onlineSetting());
    show();
    raise();
    activateWindow();
}

// The label naming the source is renewed in either case, so beside an edited field it tells where
// the keeper's title comes from, not the typed one.
void TitlesDialog::setField(Field& field, const std::string& value, titles::Source source, bool everything)
{
    // What the user typed over stays.
    if (everything || !field.edit->isModified()) {
        field.edit->setText(text(value));
        field.edit->setModified(false);
    }
    field.source->setText(sourceText(source));
}

void TitlesDialog::fill(bool everything)
{
    const titles::TitleKeeper& keeper = titles_.keeper();
    const auto& identity = keeper.identity();
    const std::string id = identity ? identity->musicBrainz : std::string();
    // Another disc forces a full fill, or text typed for the old disc would stay and be saved for
    // the new one. Having no disc counts as the empty ID, so taking the disc out clears the fields
    // as well.
    if (id != filledFor_) everything = true;
    filledFor_ = id;
    const titles::ShownTitles& shown = keeper.shown();

    identity_->setText(identity ? QStringLiteral("Disc ID %1 (CDDB %2), %3 tracks")
                                      .arg(text(id), text(identity->cddb))
                                      .arg(identity->addresses.offsets.size())
                                : QStringLiteral("No disc"));
    setField(artist_, shown.titles.performer, shown.artist, everything);
    setField(album_, shown.titles.title, shown.album, everything);
    if (everything) {
        while (trackForm_->rowCount() > 0) trackForm_->removeRow(0);
        // removeRow() deletes the row's widgets, so the pointers to them must go at the same time.
        tracks_.clear();
        for (std::size_t i = 0; i < shown.titles.tracks.size(); ++i) {
            tracks_.push_back(addField(trackForm_, QStringLiteral("%1.").arg(i + 1)));
            tracks_.back().edit->setObjectName(QStringLiteral("track%1").arg(i + 1));
        }
    }
    // Bounded by both lists: a partial fill keeps the rows it has, even if the keeper now shows a
    // different number of tracks.
    for (std::size_t i = 0; i < tracks_.size() && i < shown.titles.tracks.size(); ++i)
        setField(tracks_[i], shown.titles.tracks[i].title, shown.tracks[i], everything);

    // The list is rebuilt on each fill, and the keeper's choice is then selected again.
    releases_->clear();
    for (const titles::Release& release : keeper.releases()) releases_->addItem(text(release.description()));
    if (keeper.chosen()) releases_->setCurrentIndex(static_cast<int>(*keeper.chosen()));
    // With a single release there is nothing to choose.
    releases_->setEnabled(keeper.releases().size() > 1);
    const bool online = titles_.networkAllowed() && keeper.lookingUp() && identity.has_value();
    // Asking again needs the network allowed, lookups switched on and a disc, and waits until a
    // running lookup has ended.
    lookUpAgain_->setEnabled(online && keeper.lookup() != titles::TitleKeeper::Lookup::asking);
    addDisc_->setVisible(identity.has_value() && keeper.lookup() == titles::TitleKeeper::Lookup::notFound);
    lookUp_->setEnabled(titles_.networkAllowed());
    lookUp_->setToolTip(titles_.networkAllowed() ? QString()
                                                 : QStringLiteral("SPINDL_LOOKUP=off: nothing is looked up"));
    state_->setText(lookupState(keeper, titles_.networkAllowed()));
    // A partial fill leaves the message standing, so a keeper update does not wipe out the reason
    // a save failed.
    if (everything) problem_->clear();
}

// Saves the titles first and the online setting second, and closes only when both went well. If
// only the setting fails, the titles are already saved and the dialog stays open with the message.
void TitlesDialog::accept()
{
    titles::TitleKeeper& keeper = titles_.keeper();
    std::string error;
    // Without a disc there is nothing to save titles for, but the setting below is still kept.
    if (keeper.identity()) {
        titles::OwnTitles entered;
        entered.artist = artist_.edit->text().trimmed().toStdString();
        entered.album = album_.edit->text().trimmed().toStdString();
        // Every field is handed over, edited or not, and an emptied one as an empty string. Tracks
        // are keyed from 1, so tracks_[0] becomes track 1.
        for (std::size_t i = 0; i < tracks_.size(); ++i)
            entered.tracks[static_cast<int>(i) + 1] = tracks_[i].edit->text().trimmed().toStdString();
        if (keeper.chosen()) entered.release = keeper.releases()[*keeper.chosen()].id;
        if (!keeper.save(entered, error)) {
            problem_->setText(QStringLiteral("The titles could not be saved: %1").arg(text(error)));
            return;
        }
    }
    // The setting is written only when the box differs from it, so pressing OK does not otherwise
    // touch the settings file.
    if (lookUp_->isChecked() != titles_.onlineSetting() && !titles_.setLookingUp(lookUp_->isChecked(), error)) {
        problem_->setText(QStringLiteral("The setting could not be saved: %1").arg(text(error)));
        return;
    }
    QDialog::accept();
}

} // namespace spindl::app
