#pragma once

#include "support/uErros.h"

#include <QString>

// A file whose import failed for a reason of the file (a line that cannot be read, a value the ERP
// refuses) will fail again and goes to the rejected ones; a file whose import failed because the
// database could not be reached, written or locked at that moment is fine and waits in ONLINE/ for
// the next cycle (Tentativas::Passageira tells which). These are the few words the log says
// before "o arquivo ... fica para o próximo ciclo".
QString DescricaoFalhaBanco(TTipoFalhaBanco falha);
