/*
 * Resets and copies the geometry holders of piers, decks, portals, tunnels, wings and boxes. In
 * every class here Assign first returns if the source is the object itself, then calls Clear and
 * copies member by member; without that test, Clear would empty the source before it is read.
 * Containers pass the work down: a deck to its pier list, a tunnel to its portals, a box to its
 * wings. A member added to one of these classes needs a line in both its Clear and its Assign, or
 * old values survive a reset and copies come out incomplete.
 */
#include "viewer/structures/Cst3D.h"

#include "platform/sys/KelError.h"

namespace kel {

// Reached from GetItems and Insert, and through GetItems from the other indexed calls. Last on an
// empty list asks for index -1 and so ends here too. It must not return, because GetItems
// dereferences the item straight after its check.
template <class T> void TCst3DList<T>::ThrowIndex(int nIndex) {
    throw EListError("List index out of bounds (" + std::to_string(nIndex) + ")");
}

// ThrowIndex is defined only in this source, so a list of another item type needs its own line
// here or it will not link. Portals and wings have none because their owners hold them in fixed
// arrays.
template class TCst3DList<TCEPier3D>;
template class TCst3DList<TCEBrd3D>;
template class TCst3DList<TCETnl3D>;
template class TCst3DList<TCEBox3D>;

// The abutment builder's working values (dXyd, dz1, dz2, pPnt, wPnt) are not touched here, nor are
// they copied by Assign.
void TCEPier3D::Clear() {
    Name.clear();
    Data = TCES3D_Rec{};
    FPolyListD1.Clear();
    FPolyListD2.Clear();
    FPolyList2D.Clear();
    FPolyTopListD[0].Clear();
    FPolyTopListD[1].Clear();
}

void TCEPier3D::Assign(const TCEPier3D& Source) {
    if (&Source == this)
        return;
    Clear();
    Name = Source.Name;
    Data = Source.Data;
    FPolyListD1.Assign(Source.FPolyListD1);
    FPolyListD2.Assign(Source.FPolyListD2);
    FPolyList2D.Assign(Source.FPolyList2D);
    FPolyTopListD[0].Assign(Source.FPolyTopListD[0]);
    FPolyTopListD[1].Assign(Source.FPolyTopListD[1]);
}

// Both lists grow by one in the same call, which keeps outline i of the first paired with outline
// i of the second. Count reads only the first list, so adding to just one of them would break that
// pairing.
void TCEPier3D::AddPolyLineD(const TMakePolyline& APolyD1, const TMakePolyline& APolyD2) {
    FPolyListD1.Items(FPolyListD1.Add()).Assign(APolyD1);
    FPolyListD2.Items(FPolyListD2.Add()).Assign(APolyD2);
}

// Any se other than 0 selects the second list. Although the method is const, the outline returned
// is the pier's own and can be changed through it.
TMakePolyline& TCEPier3D::GetPolyLineD(int se, int idx) const {
    return (se == 0 ? FPolyListD1 : FPolyListD2).Items(idx);
}

void TCEBrd3D::Clear() {
    Name.clear();
    IsNOERROR = false;
    // The stations go together with the section lists, since index k in a list stands for station
    // k.
    FStaList.Clear();
    FPolyListD.Clear();
    FPolyListDLR[0].Clear();
    FPolyListDLR[1].Clear();
    FPier3DList.Clear();
    FPolyListX.Clear();
    FPolyListXLR[0].Clear();
    FPolyListXLR[1].Clear();
}

void TCEBrd3D::Assign(const TCEBrd3D& Source) {
    if (&Source == this)
        return;
    Clear();
    Name = Source.Name;
    IsNOERROR = Source.IsNOERROR;
    FStaList.Assign(Source.FStaList);
    FPolyListD.Assign(Source.FPolyListD);
    for (int lr = 0; lr < 2; ++lr) {
        FPolyListDLR[lr].Assign(Source.FPolyListDLR[lr]);
        FPolyListXLR[lr].Assign(Source.FPolyListXLR[lr]);
    }
    // The list drops its piers and creates new ones, so references to this deck's earlier piers
    // are invalid after the copy.
    FPier3DList.Assign(Source.FPier3DList);
    FPolyListX.Assign(Source.FPolyListX);
}

void TCEEnt3D::Clear() {
    Name.clear();
    IsNOERROR = false;
    FStaList.Clear();
    FPolyListD.Clear();
    FPolyListB[0].Clear();
    FPolyListB[1].Clear();
    FPolyListSurf.Clear();
    FPolyListX.Clear();
    FSurfArea.Clear();
    // Plain numbers have no Clear of their own and are set back by hand.
    SurfW[0] = SurfW[1] = 0;
    SurfH = 0;
}

void TCEEnt3D::Assign(const TCEEnt3D& Source) {
    if (&Source == this)
        return;
    Clear();
    Name = Source.Name;
    IsNOERROR = Source.IsNOERROR;
    FStaList.Assign(Source.FStaList);
    FPolyListD.Assign(Source.FPolyListD);
    FPolyListB[0].Assign(Source.FPolyListB[0]);
    FPolyListB[1].Assign(Source.FPolyListB[1]);
    FPolyListSurf.Assign(Source.FPolyListSurf);
    FPolyListX.Assign(Source.FPolyListX);
    FSurfArea.Assign(Source.FSurfArea);
    SurfW[0] = Source.SurfW[0];
    SurfW[1] = Source.SurfW[1];
    SurfH = Source.SurfH;
}

// The portals are direct members: they are emptied, not destroyed, so a reference from GetEnt
// stays valid through Clear and Assign.
void TCETnl3D::Clear() {
    Name.clear();
    IsNOERROR = false;
    FStaList.Clear();
    for (auto& row : FPolyListD)
        for (auto& l : row)
            l.Clear();
    FPolyListX.Clear();
    FEnt[0].Clear();
    FEnt[1].Clear();
}

void TCETnl3D::Assign(const TCETnl3D& Source) {
    if (&Source == this)
        return;
    Clear();
    Name = Source.Name;
    IsNOERROR = Source.IsNOERROR;
    FStaList.Assign(Source.FStaList);
    // The bounds must match the declared [2][3] array, as these loops index it directly. The
    // accessor instead folds its arguments into range: j = 3, k = 5 reads list [1][2].
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 3; ++k)
            FPolyListD[j][k].Assign(Source.FPolyListD[j][k]);
    FPolyListX.Assign(Source.FPolyListX);
    FEnt[0].Assign(Source.FEnt[0]);
    FEnt[1].Assign(Source.FEnt[1]);
}

void TCEBoxWing3D::Clear() {
    Name.clear();
    IsNOERROR = false;
    FStaList.Clear();
    FPolyListTH.Clear();
    FPolyListW[0].Clear();
    FPolyListW[1].Clear();
    FBoxMakikomiPnt[0] = FBoxMakikomiPnt[1] = TPointX();
    FBoxMakikomiSta[0] = FBoxMakikomiSta[1] = 0;
}

void TCEBoxWing3D::Assign(const TCEBoxWing3D& Source) {
    if (&Source == this)
        return;
    Clear();
    Name = Source.Name;
    IsNOERROR = Source.IsNOERROR;
    FStaList.Assign(Source.FStaList);
    FPolyListTH.Assign(Source.FPolyListTH);
    FPolyListW[0].Assign(Source.FPolyListW[0]);
    FPolyListW[1].Assign(Source.FPolyListW[1]);
    // Point i and station i share an index, so both are copied in one pass.
    for (int i = 0; i < 2; ++i) {
        FBoxMakikomiPnt[i] = Source.FBoxMakikomiPnt[i];
        FBoxMakikomiSta[i] = Source.FBoxMakikomiSta[i];
    }
}

void TCEBox3D::Clear() {
    Name.clear();
    IsNOERROR = false;
    FStaList.Clear();
    FPolyListD.Clear();
    FPolyListKH.Clear();
    FPolyListX.Clear();
    for (int i = 0; i < 2; ++i) {
        // Also resets the wing's own name, flag and stations, so nothing of the old wing remains
        // under the cleared box.
        FBoxWing3D[i].Clear();
        FBoxClipList2D[i].Clear();
        FBoxWingPnt[i] = TPointX();
    }
    FBoxTenbaArea.Clear();
    FPolyBoxTemba.Clear();
    FBoxTembaLineL.Clear();
    FBoxTembaLineR.Clear();
}

void TCEBox3D::Assign(const TCEBox3D& Source) {
    if (&Source == this)
        return;
    Clear();
    Name = Source.Name;
    IsNOERROR = Source.IsNOERROR;
    FStaList.Assign(Source.FStaList);
    FPolyListD.Assign(Source.FPolyListD);
    FPolyListKH.Assign(Source.FPolyListKH);
    FPolyListX.Assign(Source.FPolyListX);
    for (int i = 0; i < 2; ++i) {
        // Runs the wing's whole Assign, including its own Clear, so the wing copy does not depend
        // on the box having been cleared first.
        FBoxWing3D[i].Assign(Source.FBoxWing3D[i]);
        FBoxClipList2D[i].Assign(Source.FBoxClipList2D[i]);
        FBoxWingPnt[i] = Source.FBoxWingPnt[i];
    }
    FBoxTenbaArea.Assign(Source.FBoxTenbaArea);
    FPolyBoxTemba.Assign(Source.FPolyBoxTemba);
    FBoxTembaLineL.Assign(Source.FBoxTembaLineL);
    FBoxTembaLineR.Assign(Source.FBoxTembaLineR);
}

} // namespace kel
