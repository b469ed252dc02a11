/*
 * Edits a report template held as a tree of nodes in m_root and shows its first page again after
 * each edit. The selection is m_selected, a path of child indexes from the root, which fits both
 * the nodes and the tree widget because rebuildTree creates the items in node order. Edits in the
 * widgets arrive through signals at setProperty and setText, which change the node and call
 * refreshPreview. While code fills the widgets itself, m_updating is set so that their signals are
 * not taken for edits.
 */
#include "ReportDesignerDlg.h"
#include "ReportOutput.h"
#include "ReportPreviewDlg.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QListWidget>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {

// A blank template starts a new report. One that cannot be parsed ends the construction with a
// ReportError, so the caller must be ready to catch it.
TReportDesignerDlg::TReportDesignerDlg(const QByteArray &templateBytes, const ReportDataset datasets[3], QWidget *parent)
    : QDialog(parent)
{
    for (int i = 0; i < 3; ++i)
        m_ds[i] = datasets[i];
    try {
        m_root = templateBytes.trimmed().isEmpty() ? newReportNode() : parseXml(templateBytes);
    } catch (const ReportError &) {
        m_root = newReportNode();
        throw;
    }
    setWindowTitle(QStringLiteral("打印样式模板设计"));
    fitToScreen(this, QSize(1200, 720));

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderLabel(QStringLiteral("区域与对象"));
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // Clearing the tree and setting its current item from code also raise this signal, and a
        // cleared tree has no current item.
        if (m_updating || !item)
            return;
        m_selected.clear();
        // Climbs from the item to the root and puts each index in front, so the path reads from
        // the top: the second object of the first band gives {0, 1}, and the root item gives an
        // empty path.
        for (QTreeWidgetItem *i = item; i && i->parent(); i = i->parent())
            m_selected.prepend(i->parent()->indexOfChild(i));
        showProperties();
    });
    m_props = new QTableWidget(0, 2, this);
    m_props->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    m_props->horizontalHeader()->setStretchLastSection(true);
    connect(m_props, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // Filling the table in showProperties raises cellChanged as well; without the flag,
        // displaying a node would write its values back and redraw the preview for each cell.
        if (m_updating || col != 1)
            return;
        setProperty(m_props->item(row, 0)->text(), m_props->item(row, 1)->text());
    });
    m_textEdit = new QPlainTextEdit(this);
    m_textEdit->setPlaceholderText(QStringLiteral("文本内容, 例如 [F_A.\"机构名称\"]"));
    connect(m_textEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updating)
            setText(m_textEdit->toPlainText());
    });

    auto *buttons = new QHBoxLayout;
    auto *bandType = new QComboBox(this);
    bandType->addItems(bandTypes());
    buttons->addWidget(bandType);
    auto add = [&](const QString &text, auto slot) {
        auto *b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    // The combo box pointer is captured by value because the click comes long after the
    // constructor's locals are gone; the band type is read at the click.
    add(QStringLiteral("添加区域"), [this, bandType] { addBand(bandType->currentText()); });
    add(QStringLiteral("添加文本"), [this] { addObject("text"); });
    add(QStringLiteral("添加图片"), [this] { addObject("picture"); });
    add(QStringLiteral("添加线条"), [this] { addObject("line"); });
    add(QStringLiteral("添加矩形"), [this] { addObject("rect"); });
    add(QStringLiteral("删除"), [this] { removeSelected(); });
    buttons->addStretch();
    add(QStringLiteral("保存到文件"), [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("保存样式模板"), QString(),
                                                       QStringLiteral("打印样式模板文件 (*.fr3)"));
        // An empty name means the dialog was cancelled. A name without a suffix gets .fr3, while
        // one with another suffix is kept as typed.
        if (!f.isEmpty())
            saveTo(QFileInfo(f).suffix().isEmpty() ? f + ".fr3" : f);
    });
    add(QStringLiteral("关闭"), [this] { accept(); });

    m_fields = new QListWidget(this);
    m_fields->setToolTip(QStringLiteral("双击把数据字段插入到所选文本的光标处"));
    m_fields->addItems(fieldReferences());
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insertField(item->text()); });
    auto *fieldsBox = new QWidget(this);
    auto *fieldsLay = new QVBoxLayout(fieldsBox);
    fieldsLay->setContentsMargins(0, 0, 0, 0);
    fieldsLay->addWidget(new QLabel(QStringLiteral("数据字段 (双击插入):"), fieldsBox));
    fieldsLay->addWidget(m_fields, 1);

    m_canvas = new QLabel;
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);

    auto *left = new QSplitter(Qt::Vertical, this);
    left->addWidget(m_tree);
    left->addWidget(m_props);
    left->addWidget(m_textEdit);
    left->addWidget(fieldsBox);
    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(scroll);
    split->setStretchFactor(1, 2);
    split->setSizes({380, 800});
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(buttons);
    lay->addWidget(split, 1);
    lay->addWidget(m_status);
    // Both calls need the finished widgets: rebuildTree fills the tree, the property table and the
    // text editor, and refreshPreview writes to the canvas and the status label.
    rebuildTree();
    refreshPreview();
}

// Follows the path from the root; an empty path is the root itself, and a path that no longer fits
// gives nullptr. The pointer leads into the children lists, so it must not be kept across adding
// or removing nodes.
Node *TReportDesignerDlg::selectedNode()
{
    Node *n = &m_root;
    for (int i : m_selected) {
        if (i < 0 || i >= n->children.size())
            return nullptr;
        n = &n->children[i];
    }
    return n;
}

void TReportDesignerDlg::selectPath(const QVector<int> &path)
{
    m_selected = path;
    // A path that leads nowhere falls back to the root, so a stale path cannot stay selected.
    if (!selectedNode())
        m_selected.clear();
    m_updating = true;
    m_tree->setCurrentItem(itemAt(m_selected));
    m_updating = false;
    // Called directly because the handler is muted above, and because the tree sends no signal
    // when the item was current already.
    showProperties();
}

QTreeWidgetItem *TReportDesignerDlg::itemAt(const QVector<int> &path) const
{
    QTreeWidgetItem *item = m_tree->topLevelItem(0);
    for (int i : path) {
        if (!item || i < 0 || i >= item->childCount())
            return nullptr;
        item = item->child(i);
    }
    return item;
}

QStringList TReportDesignerDlg::fieldReferences() const
{
    QStringList out;
    for (const ReportDataset &d : m_ds) {
        if (!d.table)
            continue;
        for (const QString &entry : d.aliases) {
            // An alias entry reads "field=alias", the form ReportDataset::column looks up: "XM=姓名"
            // in F_A becomes [F_A."姓名"]. An entry without "=" stands for itself, and an empty
            // alias is left out.
            const int eq = entry.indexOf('=');
            const QString alias = (eq >= 0 ? entry.mid(eq + 1) : entry).trimmed();
            if (!alias.isEmpty())
                out << QStringLiteral("[%1.\"%2\"]").arg(d.name, alias);
        }
    }
    return out;
}

void TReportDesignerDlg::insertField(const QString &reference)
{
    const Node *n = selectedNode();
    // Guards the case where a field is double-clicked while the root, a band or another object is
    // selected, none of which has text to insert into.
    if (!n || n->tag != "text")
        return;
    m_textEdit->insertPlainText(reference); // the editor's change writes the text back
    m_textEdit->setFocus();
}

static QString nodeLabel(const Node &n)
{
    if (n.tag == "band")
        return QStringLiteral("区域 %1").arg(n.attr("type"));
    if (n.tag == "text")
        return QStringLiteral("文本 %1").arg(n.text.left(30));
    return n.tag;
}

void TReportDesignerDlg::rebuildTree()
{
    m_updating = true;
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("报表 %1").arg(m_root.attr("name"))});
    // A std::function because the lambda calls itself for each level of children.
    std::function<void(QTreeWidgetItem *, const Node &)> fill = [&](QTreeWidgetItem *parent, const Node &n) {
        for (const Node &c : n.children)
            fill(new QTreeWidgetItem(parent, {nodeLabel(c)}), c);
    };
    fill(root, m_root);
    m_tree->expandAll();
    // the element being worked on stays the selected one (a new object, after an edit)
    m_tree->setCurrentItem(itemAt(m_selected));
    m_updating = false;
    // Comes after the flag is cleared, since showProperties sets and clears the same flag; called
    // earlier, it would end the muting too soon.
    showProperties();
}

void TReportDesignerDlg::showProperties()
{
    m_updating = true;
    const Node *n = selectedNode();
    m_props->setRowCount(0);
    m_textEdit->setEnabled(n && n->tag == "text");
    m_textEdit->setPlainText(n && n->tag == "text" ? n->text : QString());
    if (n) {
        // The rows come from the attributes known for the tag and not from those the node has, so
        // one that is still unset can be filled in.
        const QStringList names = knownAttributes(n->tag);
        m_props->setRowCount(names.size());
        for (int i = 0; i < names.size(); ++i) {
            auto *k = new QTableWidgetItem(names[i]);
            // The name cell is read-only because the change handler takes the attribute's name
            // from it.
            k->setFlags(k->flags() & ~Qt::ItemIsEditable);
            m_props->setItem(i, 0, k);
            m_props->setItem(i, 1, new QTableWidgetItem(n->attr(names[i])));
        }
    }
    m_updating = false;
}

void TReportDesignerDlg::refreshPreview()
{
    // A template that does not compile is normal while editing: the error goes to the status line
    // and to m_error, the prepared report is emptied, and the canvas keeps the picture it had.
    try {
        const Template t = compile(m_root);
        m_preview = prepare(t, m_ds, QDateTime::currentDateTime());
        m_error.clear();
        m_status->setText(m_preview.warnings.isEmpty()
                              ? QStringLiteral("共%1页").arg(m_preview.pages.size())
                              : QStringLiteral("共%1页; 数据中找不到: %2").arg(m_preview.pages.size()).arg(m_preview.warnings.join(", ")));
        if (!m_preview.pages.isEmpty())
            m_canvas->setPixmap(QPixmap::fromImage(pageImage(m_preview.pages.first(), 96)));
        // The scroll area does not resize its widget by itself here, so the label must take on the
        // new picture's size.
        m_canvas->adjustSize();
    } catch (const ReportError &e) {
        m_error = e.text();
        m_preview = PreparedReport();
        m_status->setText(m_error);
    }
}

void TReportDesignerDlg::setProperty(const QString &name, const QString &value)
{
    Node *n = selectedNode();
    if (!n || !knownAttributes(n->tag).contains(name))
        return;
    // Emptying a value removes the attribute from the node instead of storing an empty one.
    if (value.isEmpty())
        n->removeAttr(name);
    else
        n->setAttr(name, value);
    refreshPreview();
}

void TReportDesignerDlg::setText(const QString &text)
{
    Node *n = selectedNode();
    if (!n || n->tag != "text")
        return;
    n->text = text;
    // Only this item's label is renewed. A full rebuildTree would refill the text editor through
    // showProperties and throw the cursor back to the start at each keystroke.
    if (QTreeWidgetItem *item = itemAt(m_selected))
        item->setText(0, nodeLabel(*n));
    refreshPreview();
}

void TReportDesignerDlg::addBand(const QString &type)
{
    Node b;
    b.tag = "band";
    b.attrs = {{"type", type}, {"height", "10"}};
    m_root.children.append(b);
    // The path is set before rebuildTree, which selects whatever m_selected names; the new band is
    // the last child of the root.
    m_selected = {int(m_root.children.size() - 1)};
    rebuildTree();
    refreshPreview();
}

void TReportDesignerDlg::addObject(const QString &tag)
{
    // The first index names the band whether the band itself or one of its objects is selected, so
    // the new object joins that band. With the root selected, or a first-level node that is no
    // band, nothing is added.
    QVector<int> bandPath = m_selected.mid(0, 1);
    if (bandPath.isEmpty() || m_root.children.value(bandPath[0]).tag != "band")
        return;
    Node o;
    o.tag = tag;
    // A line starts with height 0, which makes it horizontal; the other kinds start 6 high.
    o.attrs = {{"x", "0"}, {"y", "0"}, {"width", "40"}, {"height", tag == "line" ? "0" : "6"}};
    if (tag == "text")
        o.text = QStringLiteral("文本");
    Node &band = m_root.children[bandPath[0]];
    band.children.append(o);
    m_selected = {bandPath[0], int(band.children.size() - 1)};
    rebuildTree();
    refreshPreview();
}

void TReportDesignerDlg::removeSelected()
{
    // The empty path is the root, which therefore cannot be deleted.
    if (m_selected.isEmpty())
        return;
    Node *parent = &m_root;
    // Stops one step before the end to reach the parent: for {1, 2} it goes to child 1 of the
    // root, and the object at index 2 is removed there. The selection then returns to the root.
    for (int i = 0; i + 1 < m_selected.size(); ++i)
        parent = &parent->children[m_selected[i]];
    parent->children.removeAt(m_selected.last());
    m_selected.clear();
    rebuildTree();
    refreshPreview();
}

// Writes the document as it stands, even when it has no valid preview. A failure is shown to the
// user here, so the caller need only look at the result.
bool TReportDesignerDlg::saveTo(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(document()) < 0) {
        QMessageBox::critical(this, windowTitle(), QStringLiteral("保存样式模板失败: %1").arg(f.errorString()));
        return false;
    }
    return true;
}

} // namespace report
