#pragma once
// Answers the helper pack's dialogs in place of a person, for tests of windows: while one
// lives, no message box or input box is shown; each is recorded and answered from queues.
//
//   TMessageBoxRecorder boxes;
//   boxes.queueConfirm(TzqkFunPack::mrYes);          // the next confirmation says Yes
//   boxes.queueInput(TzqkFunPack::mrOk, TValue(3));  // the next input box answers 3
//   ... click the button ...
//   QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
//
// An empty queue answers as a person pressing Enter would: No for a confirmation (the default
// button), Cancel for an input box or input query. Installs itself on construction and puts
// back the previous interceptor when destroyed, so recorders nest.

#include "UzqkFunPack.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QQueue>

class TMessageBoxRecorder : public TDialogInterceptor {
public:
    struct Balloon {
        QPointer<QWidget> control;
        QString text;
    };

    TMessageBoxRecorder() { m_previous = TzqkFunPack::SetDialogInterceptor(this); }
    ~TMessageBoxRecorder() override { TzqkFunPack::SetDialogInterceptor(m_previous); }
    TMessageBoxRecorder(const TMessageBoxRecorder &) = delete;
    TMessageBoxRecorder &operator=(const TMessageBoxRecorder &) = delete;

    // ---- answers ----
    void queueConfirm(int answer) { m_confirmAnswers.enqueue(answer); }
    void queueConfirms(std::initializer_list<int> answers)
    {
        for (int a : answers)
            m_confirmAnswers.enqueue(a);
    }
    void queueInput(int modalResult, const TValue &value = TValue())
    {
        m_inputAnswers.enqueue(qMakePair(modalResult, value));
    }
    void queueInputQuery(int modalResult, const QStringList &values = {})
    {
        m_queryAnswers.enqueue(qMakePair(modalResult, values));
    }

    // ---- what a person would have seen ----
    QList<TMessageBoxRequest> boxes;
    QList<TInputBoxRequest> inputs;
    QList<TInputQueryRequest> queries;
    QList<Balloon> balloons;

    int count() const { return int(boxes.size()); }
    QString lastText() const { return boxes.isEmpty() ? QString() : boxes.last().text; }
    TMessageBoxKind lastKind() const { return boxes.isEmpty() ? TMessageBoxKind::Information : boxes.last().kind; }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &b : boxes)
            t << b.text;
        return t;
    }
    QString lastBalloon() const { return balloons.isEmpty() ? QString() : balloons.last().text; }
    void clear()
    {
        boxes.clear();
        inputs.clear();
        queries.clear();
        balloons.clear();
    }

    // ---- TDialogInterceptor ----
    int messageBox(const TMessageBoxRequest &request) override
    {
        boxes << request;
        if (request.kind != TMessageBoxKind::Confirm)
            return TzqkFunPack::mrOk;
        return m_confirmAnswers.isEmpty() ? TzqkFunPack::mrNo : m_confirmAnswers.dequeue();
    }
    int inputBox(const TInputBoxRequest &request, TValue &value) override
    {
        inputs << request;
        if (m_inputAnswers.isEmpty())
            return TzqkFunPack::mrCancel;
        const auto answer = m_inputAnswers.dequeue();
        value = answer.second;
        return answer.first;
    }
    int inputQuery(const TInputQueryRequest &request, QStringList &values) override
    {
        queries << request;
        if (m_queryAnswers.isEmpty())
            return TzqkFunPack::mrCancel;
        const auto answer = m_queryAnswers.dequeue();
        values = answer.second;
        return answer.first;
    }
    void balloon(QWidget *ctl, const QString &msg) override { balloons << Balloon{ctl, msg}; }

private:
    TDialogInterceptor *m_previous = nullptr;
    QQueue<int> m_confirmAnswers;
    QQueue<QPair<int, TValue>> m_inputAnswers;
    QQueue<QPair<int, QStringList>> m_queryAnswers;
};
