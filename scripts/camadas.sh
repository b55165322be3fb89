#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a folder it may not reach:
#
#   gui -> app -> coupon, dayclose -> data -> engine, exchange, model -> support
#
# each folder may include the folders below it and nothing above. The engine reads the table
# catalogue of model/ to make the ERP's schema, so engine -> model is allowed beside them. The import
# flows (coupon/, dayclose/) reach the engine only through data/. Includes name their folder from the
# source root ("engine/uSessao.h"), so every arrow is in the line itself; a bare name is refused.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz/src"

declare -A pode=(
  [support]=""
  [model]="support"
  [exchange]="support"
  [engine]="model support"
  [data]="engine exchange model support"
  [coupon]="data exchange model support"
  [dayclose]="data exchange model support"
  [app]="coupon dayclose data engine exchange model support"
  [gui]="app coupon dayclose data engine exchange model support"
)

# Includes of the engine left in the import flows until the coupon path is reshaped around a unit
# of work that hides the session, the query and the in-memory table. Each line is
# "file:header"; the list may only shrink.
excecoes=$(cat <<'EOF'
coupon/uConverterCupons.cpp:engine/uMemTable.h
coupon/uDiarioImportacao.cpp:engine/uEsquemaERP.h
coupon/uDiarioImportacao.cpp:engine/uQuery.h
coupon/uDiarioImportacao.cpp:engine/uSessao.h
coupon/uExecCMD.cpp:engine/uMemTable.h
coupon/uResumoImportacao.cpp:engine/uMemTable.h
coupon/uResumoImportacao.cpp:engine/uQuery.h
coupon/uResumoImportacao.cpp:engine/uSessao.h
dayclose/uConferencia.cpp:engine/uMemTable.h
EOF
)

falhas=0
for pasta in "${!pode[@]}"; do
  [ -d "$pasta" ] || continue
  while IFS= read -r linha; do
    arquivo=${linha%%:*}
    resto=${linha#*:}
    resto=${resto#*:}
    cabecalho=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$resto")
    alvo=${cabecalho%%/*}
    if [ "$alvo" = "$cabecalho" ]; then
      # A bare name is a header of this folder, or something that is not ours (a generated file).
      if [ -e "$pasta/$cabecalho" ]; then
        echo "$arquivo: \"$cabecalho\" sem a pasta (escreva \"$pasta/$cabecalho\")"
        falhas=$((falhas + 1))
      fi
      continue
    fi
    [ -n "${pode[$alvo]+x}" ] || continue
    [ "$alvo" = "$pasta" ] && continue
    if [[ " ${pode[$pasta]} " == *" $alvo "* ]]; then
      continue
    fi
    if grep -qxF "$arquivo:$cabecalho" <<<"$excecoes"; then
      continue
    fi
    echo "$arquivo: $pasta/ não pode incluir $cabecalho"
    falhas=$((falhas + 1))
  done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' -r "$pasta" --include='*.h' --include='*.cpp' --include='*.inc' || true)
done

if [ "$falhas" -gt 0 ]; then
  echo "camadas: $falhas inclusão(ões) fora das regras" >&2
  exit 1
fi
echo "camadas: tudo dentro das regras"
