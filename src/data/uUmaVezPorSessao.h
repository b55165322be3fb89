#pragma once

#include "engine/uSessao.h"

// Work a session needs once per state, such as making sure a table of our own exists: the
// session's generation moves whenever it is opened, closed or pointed at other folders, which is
// when such a table may be missing. Asked before every file, it costs a comparison.
class TUmaVezPorSessao
{
public:
    template <class TTrabalho>
    void Garante(TSessao& sessao, TTrabalho&& trabalho)
    {
        if (FSessao == &sessao && FGeracao == sessao.Geracao())
            return;
        trabalho(sessao);
        FSessao = &sessao;
        FGeracao = sessao.Geracao();
    }

private:
    const TSessao* FSessao = nullptr;
    quint64 FGeracao = 0;
};
