#pragma once

#include <functional>

class TSessao;

// The unit of work of every flow that writes the ERP: a transaction of the session that is rolled
// back unless it was committed, whatever way its scope is left. Its start waits for a lock another
// program holds under the retry policy (uTentativas.h).
class TTransacao
{
public:
    explicit TTransacao(TSessao& sessao);
    // On the program's session: the import flows reach the engine only through this unit.
    TTransacao();
    ~TTransacao();
    TTransacao(const TTransacao&) = delete;
    TTransacao& operator=(const TTransacao&) = delete;

    void Confirma();

    // Runs `trabalho` in a transaction of its own, committed when it returns true and rolled back
    // when it returns false or raises. When the engine gave the transaction up for another one
    // (a serialization failure, a deadlock), the whole is undone and run again under the retry
    // policy; any other failure is undone and goes on to the caller. A caller already inside
    // a transaction has `trabalho` run in that one, which is then the caller's to retry. Returns
    // what `trabalho` returned.
    static bool Executa(TSessao& sessao, const std::function<bool()>& trabalho);
    static bool Executa(const std::function<bool()>& trabalho);

private:
    TSessao& FSessao;
    bool FAberta = false;
};
