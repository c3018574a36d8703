#pragma once

class CMemoryStream;
class IComponentBase;

/// Reads one component template record of component type `type` at the stream's position and
/// returns it as a new object of the type's record class (the caller owns it). Types without a
/// record class (below 0, above 76, type 2) and types whose record class is not part of the game
/// yet give null and read nothing. A record that the stream cannot supply whole gives null after a
/// logged error; the stream then reports the error (`CMemoryStream::HasError`).
IComponentBase* GenerateComponentTemplate(int type, CMemoryStream* stream);
