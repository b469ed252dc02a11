#pragma once
// Roots of the program's own non-visual classes. They add no state; they give every class a
// kind the rest of the program can rely on.

#include <QObject>

// Root of plain non-visual objects (file header blocks, interface wrappers, helper objects).
class GLO_Object_JiLei {
public:
    GLO_Object_JiLei() = default;
    GLO_Object_JiLei(const GLO_Object_JiLei &) = default;
    GLO_Object_JiLei &operator=(const GLO_Object_JiLei &) = default;
    virtual ~GLO_Object_JiLei() = default;
};

// Root of non-visual helpers that live in a window's object tree and are freed with their owner.
class GLO_FmxObject_JiLei : public QObject {
    Q_OBJECT
public:
    explicit GLO_FmxObject_JiLei(QObject *AOwner = nullptr) : QObject(AOwner) {}
    ~GLO_FmxObject_JiLei() override = default;
};
