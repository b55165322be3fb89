/*
 * Finds free six-digit numbers in an exchange folder. The constructor lists the folder once and
 * keeps the numbers in use sorted and unique. PrimeiroLivre looks for the lowest gap in that list,
 * and Mover renames a temporary file onto that number. Numbers it takes or finds taken are added
 * to the list, so one object can serve many files written in a row.
 */
#include "exchange/uNumeracaoPasta.h"

#include "support/uErros.h"
#include "exchange/uRuxoCampos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr int Digitos = 6;

// The number of an entry of the numbered form, 0 for any other name.
int NumeroDe(QStringView nome, const QString& prefixo, const QString& extensao)
{
    // With prefix "RM" and extension ".R", "RM000012.R" has length 2 + 6 + 2 and gives 12, while
    // "RM12.R" and "RM00001X.R" give 0. A number of 0 is never recorded as taken.
    if (nome.size() != prefixo.size() + Digitos + extensao.size() || !nome.startsWith(prefixo) ||
        !nome.endsWith(extensao))
        return 0;
    int n = 0;
    for (QChar c : nome.mid(prefixo.size(), Digitos)) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

}  // namespace

// Names only are read, with no file information per entry, no pattern and no sorting. Any entry
// of the name counts as taken, a folder as well: no file could be renamed over it.
TNumeracaoPasta::TNumeracaoPasta(const QString& pasta, const QString& prefixo, const QString& extensao)
    : FBase(pasta + u'/' + prefixo), FExtensao(extensao)
{
    std::error_code ec;
    // A listing error ends the loop quietly: entries found before it still count, and a folder
    // that cannot be listed leaves the list empty.
    for (std::filesystem::directory_iterator it(std::filesystem::path(pasta.toStdU16String()), ec), fim;
         !ec && it != fim; it.increment(ec)) {
        const std::u16string nome = it->path().filename().u16string();
        const int n = NumeroDe(QStringView(nome.data(), qsizetype(nome.size())), prefixo, extensao);
        if (n >= 1)
            FUsados.push_back(n);
    }
    std::sort(FUsados.begin(), FUsados.end());
    FUsados.erase(std::unique(FUsados.begin(), FUsados.end()), FUsados.end());
}

int TNumeracaoPasta::PrimeiroLivre() const
{
    int n = 1;
    // Walks the sorted list up to the first gap: {1, 2, 4} gives 3, and an empty list gives 1.
    // With all of 1 to 999999 taken, n reaches 1000000, which min clamps to Ultimo.
    for (int usado : FUsados) {
        if (usado > n)
            break;
        n = usado + 1;
    }
    return std::min(n, Ultimo);
}

bool TNumeracaoPasta::Usado(int numero) const { return std::binary_search(FUsados.begin(), FUsados.end(), numero); }

void TNumeracaoPasta::Ocupa(int numero)
{
    // lower_bound keeps the vector sorted, and a number already present is not inserted twice.
    const auto onde = std::lower_bound(FUsados.begin(), FUsados.end(), numero);
    if (onde == FUsados.end() || *onde != numero)
        FUsados.insert(onde, numero);
}

QString TNumeracaoPasta::Nome(int numero) const { return FBase + Ruxo::GravarN(numero, Digitos) + FExtensao; }

QString TNumeracaoPasta::Mover(const QString& temporario)
{
    for (;;) {
        const int n = PrimeiroLivre();
        const QString nome = Nome(n);
        QFile arquivo(temporario);
        // Only the last number, when already taken, goes through std::filesystem::rename, which
        // replaces the existing file. Every other number uses QFile::rename, which refuses a name
        // that exists.
        if (n == Ultimo && Usado(n)) {
            std::error_code ec;
            std::filesystem::rename(std::filesystem::path(temporario.toStdU16String()),
                                    std::filesystem::path(nome.toStdU16String()), ec);
            if (!ec)
                return nome;
            throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(nome) +
                              QStringLiteral(": ") + QString::fromStdString(ec.message()));
        }
        if (arquivo.rename(nome)) {
            Ocupa(n);
            return nome;
        }
        // A failed rename while the target is still absent is a real failure, and the temporary
        // file stays for the caller.
        if (!QFileInfo::exists(nome)) {
            throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(nome) +
                              QStringLiteral(": ") + arquivo.errorString());
        }
        // Another program wrote this name after the listing.
        Ocupa(n);
    }
}
