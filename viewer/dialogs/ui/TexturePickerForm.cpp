/*
 * Lets the user pick a bitmap in a modal dialog and keeps the width and height of each texture in
 * a list file in the bitmap's own folder. The tree's current index holds the current folder:
 * SetFolder moves it, and the change signal runs FolderChanged, which refills the path box, the
 * thumbnails, the name box and the sizes. The text of the name box decides the chosen file, and
 * ChosenPath turns it into a path. The list is loaded afresh for each read or write of sizes, so
 * the form holds no copy that could go stale. Closing goes through done(), which may refuse an OK,
 * and ShowTexturePicker then reads the result from the widgets.
 */
#include "viewer/dialogs/ui/TexturePickerForm.h"

#include "viewer/dialogs/ui/FormHelpers.h"
#include "viewer/scene3d/RDTypes.h"
#include "viewer/util/RoadHelp.h"

#include "core/base/AppPaths.h"
#include "engine/controls/FormState.h"
#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleValidator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <unistd.h>

// Stays outside namespace kel because Q_INIT_RESOURCE declares a function in the enclosing scope
// and fails to link when it is used inside a namespace.
static void InitTextureListResources() {
    Q_INIT_RESOURCE(texturelists);
}

namespace kel {

namespace {

// Object name of the form and section of its stored settings; a changed value would lose the
// placement, thumbnail size and folder that users have saved.
constexpr const char* kSection = "TTeskRDIA01FORM";

// Strips trailing slashes but keeps a lone "/", so the root stays a valid folder: "/a//" gives
// "/a" and "/" stays "/".
std::string WithoutSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string FolderPart(const std::string& p) {
    const auto i = p.find_last_of('/');
    return i == std::string::npos ? std::string() : p.substr(0, i);
}

std::string NamePart(const std::string& p) {
    const auto i = p.find_last_of('/');
    return i == std::string::npos ? p : p.substr(i + 1);
}

// Replaces the extension or appends one. A dot counts only after the last slash, so "/a.b/c"
// becomes "/a.b/c.bmp", not "/a.bmp"; "x.tif" becomes "x.bmp", and an empty name stays empty.
std::string WithBmpExt(const std::string& n) {
    const auto slash = n.find_last_of('/');
    const auto dot = n.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return n.substr(0, dot) + ".bmp";
    return n.empty() ? n : n + ".bmp";
}

bool StartsWithNoCase(const QString& s, const QString& prefix) {
    return s.startsWith(prefix, Qt::CaseInsensitive);
}

// Grey square shown until an item's image is loaded, and kept for an image that can't be read.
QPixmap Placeholder(int size) {
    QPixmap pm(size, size);
    pm.fill(QColor(0xC0, 0xC0, 0xC0));
    return pm;
}

// Names of the folder's bitmaps that read as images, with the extension ".bmp".
std::vector<std::string> PresentBitmaps(const std::string& Folder) {
    std::vector<std::string> out;
    const QDir d(Q(Folder));
    for (const QFileInfo& fi : d.entryInfoList({"*.bmp"}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        // The format is given explicitly, so a file must look like a BMP inside, whatever its name
        // says. canRead checks the start of the file without decoding the pixels.
        QImageReader r(fi.absoluteFilePath(), "BMP");
        if (!r.canRead())
            continue;
        // The name filter ignores case, so "A.BMP" is found too and enters the result as "A.bmp".
        out.push_back(WithBmpExt(U(fi.fileName())));
    }
    return out;
}

} // namespace

std::string TextureDefaultFolder(bool flg) {
    const std::string remembered = ReadHostRegString(kSection, "TreeView_Path", "");
    if (!remembered.empty()) {
        // done() stores folders below the program folder in relative form, so a remembered
        // "TEXTURE/x" is resolved against the program folder here.
        const std::string abs = ExpandFileNameIn(ExeFolder(), remembered);
        if (win::DirectoryExists(abs))
            return WithoutSlash(abs);
    }
    // The flag matters only when no remembered folder exists any more.
    const std::string f = ExeFolder() + (flg ? "TEXTURE/案内標識" : "TEXTURE/補助標識");
    if (win::DirectoryExists(f))
        return f;
    return WithoutSlash(ExeFolder());
}

TTextureLines TextureBaseList(int Category) {
    InitTextureListResources();
    // Guards the index into kTextureBaseLists. The empty result makes CreateList report a missing
    // resource instead of writing a list.
    if (Category < 0 || Category > 6)
        return {};
    QFile f(QString(":/texturelists/%1.txt").arg(kTextureBaseLists[Category]));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    // The view points into b, so b must live until the parsing returns; the explicit size means
    // that no terminating zero is needed.
    return ParseTextureList(std::string_view(b.constData(), static_cast<std::size_t>(b.size())));
}

TTexNameCombo::TTexNameCombo(TTeskRDIA01FORM* Form, QWidget* Parent) : QComboBox(Parent), FForm(Form) {}

void TTexNameCombo::showPopup() {
    // The entries must be rebuilt before the base class opens the popup, or it would show the
    // matches of an earlier text.
    FForm->Complete();
    QComboBox::showPopup();
}

// Builds the widgets, connects them, restores the stored state and only then opens the start
// folder. SetFolder has to come after the connections because it fills the form through the tree's
// currentChanged signal.
TTeskRDIA01FORM::TTeskRDIA01FORM(QWidget* Owner, const std::string& svPath_, bool TEXflg_)
    : QDialog(Owner), svPath(svPath_), TEXflg(TEXflg_) {
    setObjectName(kSection);
    setWindowTitle(Q("画像ファイルを開く"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(Q("ﾌｧｲﾙの場所(&T)："), this));
    SHComboBox1 = new QComboBox(this);
    SHComboBox1->setMaxVisibleItems(20);
    top->addWidget(SHComboBox1, 1);
    top->addWidget(new QLabel(Q("画像表示サイズ："), this));
    ComboBox3 = new QComboBox(this);
    ComboBox3->addItems({Q("小サイズ(32×32)　"), Q("中サイズ(64×64)　"), Q("大サイズ(128×128)　")});
    top->addWidget(ComboBox3);
    top->addWidget(new QLabel(Q("幅サイズ："), this));
    DblEdit1 = new QLineEdit(Q("0.00"), this);
    DblEdit1->setMaxLength(11);
    // No range is set, so zero and negative numbers can be typed; ShowTexturePicker drops them
    // from the result. With a validator, editingFinished is not emitted for unacceptable text such
    // as an empty field, so such text isn't written on leaving the edit.
    DblEdit1->setValidator(new QDoubleValidator(DblEdit1));
    top->addWidget(DblEdit1);
    top->addWidget(new QLabel(Q("高さサイズ："), this));
    DblEdit2 = new QLineEdit(Q("0.00"), this);
    DblEdit2->setMaxLength(11);
    DblEdit2->setValidator(new QDoubleValidator(DblEdit2));
    top->addWidget(DblEdit2);
    Button3 = new QPushButton(Q("サイズ一括編集"), this);
    top->addWidget(Button3);
    lay->addLayout(top);

    Splitter1 = new QSplitter(this);
    FolderModel = new QFileSystemModel(this);
    // Folders only, since the files are shown in ListView1.
    FolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    FolderModel->setReadOnly(true);
    // The model loads nothing until a root path is set; the file system root lets SetFolder reach
    // folders outside the program's own.
    FolderModel->setRootPath(QDir::rootPath());
    SHTreeView1 = new QTreeView(Splitter1);
    SHTreeView1->setModel(FolderModel);
    for (int c = 1; c < FolderModel->columnCount(); ++c)
        SHTreeView1->hideColumn(c);
    SHTreeView1->header()->hide();
    ListView1 = new QListWidget(Splitter1);
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setMovement(QListView::Static);
    ListView1->setUniformItemSizes(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setMinimumWidth(200);
    Splitter1->addWidget(SHTreeView1);
    Splitter1->addWidget(ListView1);
    // The thumbnail list takes the extra width when the dialog grows, while the tree keeps its
    // own.
    Splitter1->setStretchFactor(1, 1);
    lay->addWidget(Splitter1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(Q("ﾌｧｲﾙの種類(&T)："), this));
    ComboBox2 = new QComboBox(this);
    ComboBox2->addItem(Q("ビットマップ(*.bmp)"));
    bottom->addWidget(ComboBox2);
    bottom->addWidget(new QLabel(Q("ﾌｧｲﾙ名(&N)："), this));
    ComboBox1 = new TTexNameCombo(this, this);
    ComboBox1->setEditable(true);
    // Qt's built-in completer would change the text while the user types. Complete() does the
    // matching instead, when the drop-down opens.
    ComboBox1->setCompleter(nullptr);
    // Without this, Return would add the typed text to the entries.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    bottom->addWidget(ComboBox1, 1);
    Button1 = new QPushButton(Q("開く(&０)"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(Q("キャンセル"), this);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    lay->addLayout(bottom);

    SHChangeNotifier1 = new QFileSystemWatcher(this);
    FThumbTimer = new QTimer(this);
    // A single shot with interval 0 runs once control is back in the event loop. A burst of scroll
    // steps thus ends in one load, and the list has its items before their positions are asked
    // for.
    FThumbTimer->setSingleShot(true);
    FThumbTimer->setInterval(0);
    QObject::connect(FThumbTimer, &QTimer::timeout, this, [this] { LoadVisibleThumbnails(); });
    QObject::connect(ListView1->verticalScrollBar(), &QScrollBar::valueChanged, FThumbTimer,
                     qOverload<>(&QTimer::start));

    QObject::connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(Button3, &QPushButton::clicked, this, [this] { BulkEdit(); });
    QObject::connect(ComboBox3, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                     [this](int) { RefreshList(); });
    QObject::connect(ComboBox2, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                     [this](int) { RefreshList(); });
    QObject::connect(Splitter1, &QSplitter::splitterMoved, this, [this](int, int) { RefreshList(); });
    QObject::connect(SHTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
                     [this](const QModelIndex&, const QModelIndex&) { FolderChanged(); });
    // activated comes from user actions only, so the clear() and setCurrentIndex(0) in
    // FolderChanged don't lead back here. The item data holds the full path, the text just the
    // folder's name.
    QObject::connect(SHComboBox1, QOverload<int>::of(&QComboBox::activated), this,
                     [this](int i) { SetFolder(U(SHComboBox1->itemData(i).toString())); });
    // Clicks only: when RefreshList selects an item by code, ItemChosen does not run and the name
    // box keeps its text.
    QObject::connect(ListView1, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem*) { ItemChosen(true); });
    QObject::connect(ListView1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
        // The name must be in the box before accept(), because done() takes the path from there.
        ComboBox1->setEditText(it->text());
        accept();
    });
    QObject::connect(ComboBox1, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        // Picking an entry with a folder in it also moves the tree to that folder, so the path
        // below is formed after that.
        Complete();
        const std::string p = ChosenPath();
        if (CheckFile(p, false))
            ShowSizes(p);
    });
    auto writeSizes = [this] {
        const std::string p = ChosenPath();
        // With an empty name ChosenPath would give just the folder and a slash, so the text is
        // tested first.
        if (!ComboBox1->currentText().isEmpty() && CheckFile(p, false))
            WriteSizes(p);
    };
    QObject::connect(DblEdit1, &QLineEdit::editingFinished, this, writeSizes);
    QObject::connect(DblEdit2, &QLineEdit::editingFinished, this, writeSizes);

    adjustSize();
    // The fitted size becomes the minimum before the stored placement is applied, so a small
    // stored size can't squeeze the controls.
    setMinimumSize(size());
    RestorePlacement(this);
    // The stored value may be out of range; the clamp keeps it on one of the three sizes, so 7
    // selects the largest.
    ComboBox3->setCurrentIndex(std::clamp(ReadFormInt(kSection, "HYOJI", 0), 0, 2));
    const int tw = ReadFormInt(kSection, "TreeView_W", 0);
    // A stored 0 means no width is known yet. The list gets the rest but at least its minimum of
    // 200: at a width of 900 a tree of 250 leaves 650, at a width of 400 it still asks for 200.
    if (tw > 0)
        Splitter1->setSizes({tw, std::max(200, width() - tw)});

    // Set before SetFolder so that RefreshList can find and select the initial file in the new
    // folder.
    ComboBox1->setEditText(Q(NamePart(svPath)));
    const std::string f = FolderPart(svPath);
    const std::string start = !f.empty() && win::DirectoryExists(f) ? f : TextureDefaultFolder(TEXflg);
    // FolderChanged replaces the box's text with the selected caption, which is the folder's first
    // bitmap when the initial name isn't there. The copy lets the caller's name be put back
    // afterwards.
    const QString keepName = ComboBox1->currentText();
    SetFolder(start);
    if (!keepName.isEmpty()) {
        ComboBox1->setEditText(keepName);
        for (int i = 0; i < ListView1->count(); ++i)
            if (ListView1->item(i)->text().compare(keepName, Qt::CaseInsensitive) == 0)
                ListView1->setCurrentRow(i);
    }
}

TTeskRDIA01FORM::~TTeskRDIA01FORM() = default;

std::string TTeskRDIA01FORM::CurrentFolder() const {
    return WithoutSlash(U(FolderModel->filePath(SHTreeView1->currentIndex())));
}

std::string TTeskRDIA01FORM::FolderOf(const std::string& Path) const {
    return FolderPart(Path);
}

int TTeskRDIA01FORM::ThumbSize() const {
    static const int sizes[3] = {32, 64, 128};
    // currentIndex() is -1 when nothing is selected; the clamp then gives 32.
    return sizes[std::clamp(ComboBox3->currentIndex(), 0, 2)];
}

void TTeskRDIA01FORM::SetFolder(const std::string& Folder) {
    const QModelIndex ix = FolderModel->index(Q(Folder));
    // A folder that the model can't find leaves the form as it is.
    if (!ix.isValid())
        return;
    // Setting the same index again emits no currentChanged, so the refresh is called directly;
    // otherwise choosing the current folder would update nothing.
    if (SHTreeView1->currentIndex() == ix) {
        FolderChanged();
        return;
    }
    SHTreeView1->setCurrentIndex(ix);
    SHTreeView1->scrollTo(ix);
}

// Runs for each change of the tree's folder and brings the other controls in line with it. The
// steps build on each other: the list is filled first, the name comes from its selected item, and
// the sizes come from that name.
void TTeskRDIA01FORM::FolderChanged() {
    const std::string folder = CurrentFolder();
    SHComboBox1->clear();
    // Lists the folder and its parents up to the root, where cdUp() fails. The root has no name
    // and shows its path, so "/a/b" gives "b", "a" and "/", with entry 0 the folder itself.
    for (QDir d(Q(folder));;) {
        SHComboBox1->addItem(d.dirName().isEmpty() ? d.absolutePath() : d.dirName(), d.absolutePath());
        if (!d.cdUp())
            break;
    }
    SHComboBox1->setCurrentIndex(0);
    RefreshList();
    ComboBox1->setEditText(ListView1->currentItem() ? ListView1->currentItem()->text() : QString());
    const std::string p = ChosenPath();
    if (!ComboBox1->currentText().isEmpty() && CheckFile(p, false))
        ShowSizes(p);
    // The old folder is dropped first, so that no more than the current one is watched.
    if (!SHChangeNotifier1->directories().isEmpty())
        SHChangeNotifier1->removePaths(SHChangeNotifier1->directories());
    SHChangeNotifier1->addPath(Q(folder));
    KeepInStep(folder);
}

// Refills the list for the current folder and thumbnail size. It reads the name box to keep the
// selection but never writes it; callers that want the two to agree copy the caption themselves.
void TTeskRDIA01FORM::RefreshList() {
    const int size = ThumbSize();
    ListView1->setIconSize(QSize(size, size));
    ListView1->clear();
    const std::string folder = CurrentFolder();
    const QStringList masks = ComboBox2->currentIndex() == 2   ? QStringList{"*.bmp", "*.tif"}
                              : ComboBox2->currentIndex() == 1 ? QStringList{"*.tif"}
                                                               : QStringList{"*.bmp"};
    const QString ext = ComboBox2->currentIndex() == 1 ? ".tif" : ".bmp";
    QDir d(Q(folder));
    QFileInfoList files = d.entryInfoList(masks, QDir::Files);
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.completeBaseName().compare(b.completeBaseName(), Qt::CaseInsensitive) < 0;
    });
    const QPixmap ph = Placeholder(size);
    const QString name = ComboBox1->currentText();
    QListWidgetItem* sel = nullptr;
    for (const QFileInfo& fi : files) {
        auto* it = new QListWidgetItem(QIcon(ph), fi.completeBaseName() + ext);
        // The caption has a normalised extension and can differ from the name on disk, so the real
        // path is kept with the item for the thumbnail loader and for Complete().
        it->setData(Qt::UserRole, fi.absoluteFilePath());
        ListView1->addItem(it);
        // The box may hold a bare name or a full path, so both forms are tried; the first match
        // wins.
        if (!sel && !name.isEmpty() &&
            (it->text().compare(name, Qt::CaseInsensitive) == 0 || fi.absoluteFilePath() == name))
            sel = it;
    }
    // Without a match the first file is selected, so the current item is null only in a folder
    // with no matching files.
    if (!sel && ListView1->count())
        sel = ListView1->item(0);
    if (sel) {
        ListView1->setCurrentItem(sel);
        ListView1->scrollToItem(sel);
    }
    // Items start with the placeholder. Loading waits for the timer, so a large folder opens
    // without decoding its images first.
    FThumbTimer->start();
}

int TTeskRDIA01FORM::LoadVisibleThumbnails() {
    const QRect view = ListView1->viewport()->rect();
    const int size = ThumbSize();
    int loaded = 0;
    for (int i = 0; i < ListView1->count(); ++i) {
        QListWidgetItem* it = ListView1->item(i);
        // The flag in UserRole + 1 marks items already handled. RefreshList creates new items
        // without it, so a new thumbnail size loads the images again.
        if (it->data(Qt::UserRole + 1).toBool())
            continue;
        // visualItemRect is in viewport coordinates, so it can be compared with the viewport's
        // rectangle directly; a partly visible item counts.
        if (!ListView1->visualItemRect(it).intersects(view))
            continue;
        QImageReader r(it->data(Qt::UserRole).toString());
        QImage img = r.read();
        QPixmap pm =
            img.isNull()
                ? Placeholder(size)
                : QPixmap::fromImage(img.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        it->setIcon(QIcon(pm));
        // Set for unreadable images as well, otherwise each scroll step would try to read them
        // again.
        it->setData(Qt::UserRole + 1, true);
        ++loaded;
    }
    return loaded;
}

// Text whose folder exists is taken as a path, other text as a name in the tree's folder. With the
// tree at "/t", "x" gives "/t/x.bmp", while "/u/y.tif" gives "/u/y.bmp" if "/u" exists.
std::string TTeskRDIA01FORM::ChosenPath() const {
    const std::string text = WithBmpExt(U(ComboBox1->currentText()));
    const std::string f = FolderPart(text);
    if (!f.empty() && win::DirectoryExists(f))
        return text;
    return CurrentFolder() + "/" + text;
}

// Messages controls only the box for a missing file. A file that exists but doesn't read as a BMP
// is reported either way.
bool TTeskRDIA01FORM::CheckFile(const std::string& Path, bool Messages) {
    if (win::FileExists(Path)) {
        QImageReader r(Q(Path), "BMP");
        if (r.canRead())
            return true;
        dwaMessageBox(Path + "のファイル名が無効です。", "エラー", kMbOk | kMbIconError, 0);
        return false;
    }
    if (Messages)
        dwaMessageBox(Path + "のファイルが存在しません。", "エラー", kMbOk | kMbIconError, 0);
    return false;
}

// The cheap checks come before the question, so the user is asked only when the folder is
// writable, holds readable bitmaps and has no list that loads.
bool TTeskRDIA01FORM::CreateList(const std::string& Folder) {
    TTextureLines lines;
    if (LoadTextureList(Folder, lines))
        return true;
    if (FDeclined.count(Folder) || !TextureFolderWritable(Folder))
        return false;
    const std::vector<std::string> present = PresentBitmaps(Folder);
    if (present.empty())
        return false;
    // Asked for every category: a list is never written unasked into a browsed folder.
    if (dwaMessageBox(Folder + "/" + "Texturelist.csvを新規作成してもよろしいですか？", "確認",
                      0x01 | kMbIconInformation, 0) != 1) {
        // Remembered for the life of the dialog, so that clicking through a folder's files doesn't
        // repeat the question.
        FDeclined.insert(Folder);
        return false;
    }
    const TTextureLines base = TextureBaseList(TextureCategory(Folder));
    if (base.empty()) {
        dwaMessageBox("リソースが見つかりません", "エラー", kMbOk | kMbIconError, 0);
        return false;
    }
    // Any outcome of the save other than Written counts as not created.
    return SaveTextureList(Folder, RebuildTextureList(base, present)) == TTextureListWrite::Written;
}

void TTeskRDIA01FORM::KeepInStep(const std::string& Folder) {
    TTextureLines lines;
    // A folder without a loadable list is left alone; creating one is up to CreateList, which asks
    // first.
    if (!LoadTextureList(Folder, lines))
        return;
    const std::vector<std::string> present = PresentBitmaps(Folder);
    // With no readable bitmap the list stays as it is, so its sizes are not lost by rebuilding
    // against an empty folder.
    if (present.empty())
        return;
    SaveTextureList(Folder, RebuildTextureList(lines, present));
}

void TTeskRDIA01FORM::ShowSizes(const std::string& Path) {
    const std::string folder = FolderPart(Path);
    // May open the question about creating a list. The result isn't needed, since the load below
    // shows whether a list exists.
    CreateList(folder);
    TTextureLines lines;
    // These values are shown when the folder has no list.
    std::string w = "0.0", h = "0.0";
    if (LoadTextureList(folder, lines))
        TextureSizeOf(lines, NamePart(Path), w, h);
    // setText doesn't emit editingFinished, so showing sizes doesn't write them back.
    DblEdit1->setText(Q(w));
    DblEdit2->setText(Q(h));
}

// Loads the whole list, changes one entry and saves it again, so changes made to other entries by
// another program are kept. Without a list nothing is written.
void TTeskRDIA01FORM::WriteSizes(const std::string& Path) {
    const std::string folder = FolderPart(Path);
    TTextureLines lines;
    if (!LoadTextureList(folder, lines))
        return;
    SetTextureSize(lines, NamePart(Path), DblEdit1->text().toDouble(), DblEdit2->text().toDouble());
    SaveTextureList(folder, lines);
}

void TTeskRDIA01FORM::ItemChosen(bool Messages) {
    QListWidgetItem* it = ListView1->currentItem();
    if (!it)
        return;
    ComboBox1->setEditText(it->text());
    const std::string p = ChosenPath();
    if (CheckFile(p, Messages))
        ShowSizes(p);
}

// Rebuilds the drop-down with the typed text first, then the files that start with it, ignoring
// case: "st" offers "stop.bmp" and "Stone.bmp", and an empty text offers all files of the list.
void TTeskRDIA01FORM::Complete() {
    const QString t = ComboBox1->currentText();
    // Signals stay blocked while entries change, and t is kept because clear() empties the edit
    // field and SetFolder may overwrite it.
    ComboBox1->blockSignals(true);
    ComboBox1->clear();
    ComboBox1->addItem(t);
    const std::string folder = FolderPart(U(t));
    const bool hasFolder = !folder.empty() && win::DirectoryExists(folder);
    if (hasFolder && folder != CurrentFolder())
        SetFolder(folder);
    QStringList seen{t};
    for (int i = 0; i < ListView1->count(); ++i) {
        QListWidgetItem* it = ListView1->item(i);
        // Candidates take the form of the typed text: full paths when it names a folder, bare
        // captions otherwise. The prefix test would fail on mixed forms.
        const QString cand = hasFolder ? it->data(Qt::UserRole).toString() : it->text();
        if (!StartsWithNoCase(cand, t) || seen.contains(cand, Qt::CaseInsensitive))
            continue;
        seen << cand;
        ComboBox1->addItem(cand);
    }
    ComboBox1->setEditText(t);
    ComboBox1->blockSignals(false);
}

void TTeskRDIA01FORM::Reload() {
    RefreshList();
    ComboBox1->setEditText(ListView1->currentItem() ? ListView1->currentItem()->text() : QString());
    // The list is updated before the sizes are read, so ShowSizes works on entries that match the
    // files now in the folder.
    KeepInStep(CurrentFolder());
    const std::string p = ChosenPath();
    if (!ComboBox1->currentText().isEmpty() && CheckFile(p, false))
        ShowSizes(p);
}

void TTeskRDIA01FORM::BulkEdit() {
    const std::string folder = CurrentFolder();
    const std::string list = TextureListPath(folder);
    TTextureLines lines;
    if (!LoadTextureList(folder, lines)) {
        dwaMessageBox(list + "のファイルが存在しません。", "エラー", kMbOk | kMbIconError, 0);
        // Offers to create the list; the test below then ends the edit if the user declined or
        // creation failed.
        CreateList(folder);
    }
    if (!win::FileExists(list))
        return;
    // The busy cursor while the desktop's program starts ("Excel起動中").
    struct TBusy {
        TBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        // The destructor pairs each override with one restore on any way out of the function, an
        // exception included.
        ~TBusy() { QApplication::restoreOverrideCursor(); }
    } busy;
    if (OpenWithDesktop)
        OpenWithDesktop(list);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(Q(list)));
}

std::int32_t TTeskRDIA01FORM::HelpContext() const {
    return GetHelpContextId(3510);
}

void TTeskRDIA01FORM::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) {
        Reload();
        return;
    }
    if (e->key() == Qt::Key_F1) {
        if (ShowHelp)
            ShowHelp(HelpContext());
        else
            HelpFileCommand(GetRoadHelpFile(), 1, HelpContext()); // HELP_CONTEXT
        return;
    }
    // The base class handles the other keys, such as Escape for cancel and Return for the default
    // button.
    QDialog::keyPressEvent(e);
}

// Both accept() and reject() end here. Returning before QDialog::done keeps the dialog open, which
// is how an OK with an unusable file is refused; a cancel skips the checks but still saves the
// placement and folder.
void TTeskRDIA01FORM::done(int r) {
    if (r == QDialog::Accepted) {
        const std::string p = ChosenPath();
        if (!CheckFile(p, true))
            return;
        WriteSizes(p);
        // Only the flag matters, the converted text is dropped: a path with characters that the
        // ANSI code page can't hold is refused.
        bool lossy = false;
        (void)ToAnsi(p, &lossy);
        if (lossy) {
            dwaMessageBox("ファイル名、フォルダー名に環境依存文字が含まれています。選択をやり直して下さい。",
                          "エラー", kMbOk | kMbIconError, 0);
            return;
        }
    }
    SavePlacement(this);
    WriteFormInt(kSection, "HYOJI", ComboBox3->currentIndex());
    WriteFormInt(kSection, "TreeView_W", Splitter1->sizes().value(0));
    const std::string folder = CurrentFolder();
    const std::string prog = WithoutSlash(ExeFolder());
    std::string rel = folder;
    // A folder in the program folder is stored relative to it, so the setting still fits if the
    // program is moved. With the program in "/opt/p", "/opt/p/TEXTURE/a" gives "TEXTURE/a" and
    // "/opt/p" gives "."; "/opt/pq" shares the prefix but fails the slash test and stays absolute.
    if (folder.compare(0, prog.size(), prog) == 0 &&
        (folder.size() == prog.size() || folder[prog.size()] == '/'))
        rel = folder.size() == prog.size() ? "." : folder.substr(prog.size() + 1);
    WriteFormRegString(kSection, "TreeView_Path", rel);
    QDialog::done(r);
}

TTexturePickResult ShowTexturePicker(QWidget* Owner, const std::string& InitialName, bool TEXflg) {
    TTexturePickResult res;
    TTeskRDIA01FORM f(Owner, InitialName, TEXflg);
    // An OK with an empty name box counts as no choice, and the caller gets an empty FileName.
    const bool ok = f.exec() == QDialog::Accepted && !f.ComboBox1->currentText().isEmpty();
    f.SHChangeNotifier1->removePaths(f.SHChangeNotifier1->directories());
    if (!ok)
        return res;
    res.FileName = f.ChosenPath();
    f.WriteSizes(res.FileName);
    const double w = f.DblEdit1->text().toDouble(), h = f.DblEdit2->text().toDouble();
    // Sizes of zero or below leave the result's default of 0, so a caller can take 0 to mean that
    // no size was given.
    if (w > 0)
        res.Width = w;
    if (h > 0)
        res.Height = h;
    return res;
}

} // namespace kel
