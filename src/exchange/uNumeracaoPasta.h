#pragma once

#include <QString>

#include <vector>

// The numbers taken in one exchange folder by the entries "<prefixo>nnnnnn<extensao>" (six digits,
// 1 to 999999), as one listing of the folder found them plus those this object moved in since.
// Files written one after another share one listing: the folder may hold every shipment Ruxo has
// not taken yet, and listing it again for each would make a catch-up quadratic. Each file goes in
// with a rename that never replaces, so a name another program took meanwhile is skipped; a number
// that was freed meanwhile is used again by the next listing.
class TNumeracaoPasta
{
public:
    static constexpr int Ultimo = 999999;

    // `pasta` ends without a separator; a folder that cannot be listed has no number taken.
    TNumeracaoPasta(const QString& pasta, const QString& prefixo, const QString& extensao);

    // The lowest number no entry holds; the last one when all are taken.
    int PrimeiroLivre() const;
    QString Nome(int numero) const;

    // Renames the file `temporario` (in the same folder) to the first free name and returns that
    // name. When every number is taken the last name is written over, as a shipment must go out.
    // EInOutError naming the file when the rename fails for another reason than a taken name;
    // the temporary file then stays where it is, for the caller to remove or to try again.
    QString Mover(const QString& temporario);

private:
    bool Usado(int numero) const;
    void Ocupa(int numero);

    QString FBase;  // the folder, a separator and the prefix
    QString FExtensao;
    std::vector<int> FUsados;  // ascending, each once
};
