#pragma once
// The template designer: the band and object tree, the properties of the chosen element,
// a live preview of the first page with the data bound at opening (the frame's dummy rows),
// and saving the template to a file. It never writes to the database; a saved file reaches
// the templates table by importing it in the template management window.

#include "ReportEngine.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

class TReportDesignerDlg : public QDialog {
    Q_OBJECT
public:
    // `datasets`: F_A, F_B, F_C as bound for the preview (may be unbound).
    TReportDesignerDlg(const QByteArray &templateBytes, const ReportDataset datasets[3], QWidget *parent = nullptr);

    QByteArray document() const { return writeXml(m_root); }
    // The error of the current document, empty when it prepares.
    QString previewError() const { return m_error; }
    const PreparedReport &preview() const { return m_preview; }
    bool saveTo(const QString &fileName);

    // Editing, also used by the tests.
    void selectPath(const QVector<int> &path);
    void setProperty(const QString &name, const QString &value);
    void setText(const QString &text);
    void addBand(const QString &type);
    void addObject(const QString &tag);
    void removeSelected();
    // The bound fields as references ([F_A."别名"]), dataset by dataset in alias order.
    QStringList fieldReferences() const;
    // Puts a reference into the selected text at the cursor of its editor.
    void insertField(const QString &reference);

    QTreeWidget *tree() const { return m_tree; }
    QListWidget *fieldList() const { return m_fields; }
    QPlainTextEdit *textEdit() const { return m_textEdit; }

private:
    Node *selectedNode();
    void rebuildTree();
    void showProperties();
    void refreshPreview();
    QTreeWidgetItem *itemAt(const QVector<int> &path) const;

    Node m_root;
    ReportDataset m_ds[3];
    QVector<int> m_selected;
    PreparedReport m_preview;
    QString m_error;
    bool m_updating = false;
    QTreeWidget *m_tree = nullptr;
    QTableWidget *m_props = nullptr;
    QPlainTextEdit *m_textEdit = nullptr;
    QLabel *m_canvas = nullptr;
    QLabel *m_status = nullptr;
    QListWidget *m_fields = nullptr;
};

} // namespace report
