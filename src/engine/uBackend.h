#pragma once

#include "engine/uParams.h"
#include "engine/uTiposCampo.h"
#include "engine/uTradutorSQL.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// What a database backend gives the session. The session owns the aliases, the statement cache
// and the trace; a backend only opens its storage, prepares a translated statement and runs it.
// SQLite is the embedded default; a shared-server backend plugs in here without touching the
// query object or the data access objects above it.

struct TDefCampo
{
    QString Nome;
    TFieldType Tipo = TFieldType::ftUnknown;
    int Tamanho = 0;
};

// A statement's answer, read whole: the fields, then the values row after row as the backend
// stores them (null, qint64, double, QString or QByteArray). The query converts a value to its
// field's type when it is read, so rows nobody looks at cost no conversion.
struct TResultado
{
    // The fields are shared with the statement that answered, which gives the same ones on every
    // run: a look-up of a hundred-column row copied and freed a hundred names each time. A
    // backend whose fields change makes a new list rather than touching the one given out.
    std::shared_ptr<const std::vector<TDefCampo>> Definicoes;
    std::vector<QVariant> Valores;
    const std::vector<TDefCampo>& Campos() const { return Definicoes ? *Definicoes : SemCampos(); }
    int Linhas() const
    {
        const size_t n = Campos().size();
        return n == 0 ? 0 : int(Valores.size() / n);
    }
    void Limpa() { Definicoes.reset(); Valores.clear(); }
    static const std::vector<TDefCampo>& SemCampos()
    {
        static const std::vector<TDefCampo> vazia;
        return vazia;
    }
};

struct TAliasSessao
{
    QString Nome;     // upper case
    QString Caminho;  // the alias's folder
    QString Driver;
};

// The row an answer is on, read value by value by a caller that copies it into an object of its
// own: a look-up's row went into a QVariant per column only to be copied once more.
class ILinhaSQL
{
public:
    enum class TForma : uint8_t { Nulo, Inteiro, Real, Texto, Bytes };

    virtual ~ILinhaSQL() = default;
    virtual const std::vector<TDefCampo>& Campos() const = 0;
    // How the value is stored; then, for a text or a real, the value itself.
    virtual TForma Forma(int c) = 0;
    virtual QString Texto(int c) = 0;
    virtual double Real(int c) = 0;
    // The value as the backend stores it (null, qint64, double, QString or QByteArray).
    virtual QVariant Bruto(int c) = 0;
};

// The first row of a kept answer, for backends that read their answers whole.
class TLinhaResultado : public ILinhaSQL
{
public:
    explicit TLinhaResultado(const TResultado& r) : FR(r) {}
    const std::vector<TDefCampo>& Campos() const override { return FR.Campos(); }
    TForma Forma(int c) override
    {
        const QVariant& v = FR.Valores[size_t(c)];
        switch (v.typeId()) {
        case QMetaType::UnknownType: return TForma::Nulo;
        case QMetaType::LongLong: return TForma::Inteiro;
        case QMetaType::Double: return TForma::Real;
        case QMetaType::QString: return TForma::Texto;
        default: return TForma::Bytes;
        }
    }
    QString Texto(int c) override { return FR.Valores[size_t(c)].toString(); }
    double Real(int c) override { return FR.Valores[size_t(c)].toDouble(); }
    QVariant Bruto(int c) override { return FR.Valores[size_t(c)]; }

private:
    const TResultado& FR;
};

class IComando
{
public:
    virtual ~IComando() = default;
    // Binds `params` (in the translation's order), runs, and fills `resultado` when given.
    // Returns the number of rows changed. EDatabaseError with the backend's message on failure.
    virtual int Executar(const TParams& params, TResultado* resultado) = 0;
    // Runs the same way, hands the answer's first row (when there is one) to `leitor` and keeps
    // nothing; the answer is still read to its end, as Executar reads it. Whether there was a row.
    virtual bool ExecutarPrimeira(const TParams& params, const std::function<void(ILinhaSQL&)>& leitor)
    {
        TResultado r;
        Executar(params, &r);
        if (r.Linhas() == 0)
            return false;
        TLinhaResultado linha(r);
        leitor(linha);
        return true;
    }
};

class IBackend
{
public:
    virtual ~IBackend() = default;
    virtual QString Nome() const = 0;
    virtual const TDialetoSQL& Dialeto() const = 0;

    virtual void Abrir(const std::vector<TAliasSessao>& aliases, int esperaMs) = 0;
    virtual void Fechar() = 0;
    virtual bool Ativo() const = 0;
    virtual void DefinirEspera(int esperaMs) = 0;
    // The session's aliases changed while open; statements prepared before are no longer used.
    virtual void DefinirAliases(const std::vector<TAliasSessao>& aliases) = 0;

    virtual std::unique_ptr<IComando> Preparar(const std::shared_ptr<const TTraducao>& traducao) = 0;

    virtual void IniciarTransacao() = 0;
    virtual void Confirmar() = 0;
    virtual void Desfazer() = 0;
    virtual bool EmTransacao() const = 0;

    // Makes the alias's folder and its empty database, so that tables can be created in it.
    virtual void CriarBanco(const QString& alias) = 0;
    virtual bool ExisteTabela(const QString& alias, const QString& tabela) = 0;
    // Where the alias's data lives (the database file for SQLite).
    virtual QString ArquivoDoAlias(const QString& alias) const = 0;
    // Whether the alias's database exists. Backends whose storage is checked only by the first
    // statement (a missing folder of SQLite files) answer true.
    virtual bool ExisteBanco(const QString& /*alias*/) { return true; }
};

std::unique_ptr<IBackend> CriarBackendSQLite();
