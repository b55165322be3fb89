/*
 * Maps each database failure kind to the short phrase the log shows. Trava and Serializacao share
 * one phrase, while Outra, Restricao and any other value fall through to the generic one.
 */
#include "coupon/uFalhaTransitoria.h"

QString DescricaoFalhaBanco(TTipoFalhaBanco falha)
{
    switch (falha) {
    case TTipoFalhaBanco::Trava:
    case TTipoFalhaBanco::Serializacao:
        return QStringLiteral("Banco de dados ocupado");
    case TTipoFalhaBanco::Armazenamento:
        return QStringLiteral("Banco de dados inacessível ou sem espaço");
    case TTipoFalhaBanco::Conexao:
        return QStringLiteral("Sem conexão com o servidor do banco de dados");
    case TTipoFalhaBanco::Outra:
    case TTipoFalhaBanco::Restricao:
        break;
    }
    return QStringLiteral("Falha no banco de dados");
}
