#pragma once
// The kind of a picture judged by its first bytes, never by the file name: a BMP renamed to
// ".jpg" is still a BMP.

#include <QByteArray>
#include <QImage>
#include <QString>

enum class TTuPianGeShi { WeiZhi, JPG, PNG };

// JPG starts FF D8 FF, PNG with its eight-byte signature; anything else is unknown.
TTuPianGeShi TuPianGeShi_AnNeiRong(const QByteArray &bytes);
// The Qt image format name of a kind ("JPG", "PNG"), empty for unknown.
const char *TuPianGeShi_MingCheng(TTuPianGeShi geshi);

// Reads a picture file the person chose for import: its bytes (to be stored unchanged) and the
// picture. A file whose content is neither JPG nor PNG, or that does not load, is refused with
// the program's message and gives false.
bool TuPianWenJian_DuQu(const QString &path, QByteArray &bytes, QImage &img);
