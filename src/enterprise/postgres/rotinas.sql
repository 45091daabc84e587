-- The enterprise database's stored routines on PostgreSQL (PL/pgSQL). Each
-- Oracle routine SCHEMA.PACKAGE.ROUTINE is the function schema.package__routine
-- (procedures return void), as the dialect layer calls them. Per-session
-- state lives in session settings: rastro.empresa (the working company),
-- rastro_nls.<parameter> (NLS values) and rastro.papel (the enabled role).
-- Run by the database creator after the tables exist.

SET client_min_messages = warning;

-- ---- ORBIS.PKG_ORBIS, ORBIS.SET_NLS_PARAMETERS ------------------------------
CREATE OR REPLACE FUNCTION orbis.pkg_orbis__set_empresa(p_empresa numeric) RETURNS void
    LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('rastro.empresa', coalesce(p_empresa::text, ''), false);
END $$;

CREATE OR REPLACE FUNCTION orbis.pkg_orbis__get_empresa() RETURNS numeric
    LANGUAGE sql STABLE AS $$
    SELECT NULLIF(current_setting('rastro.empresa', true), '')::numeric $$;

CREATE OR REPLACE FUNCTION orbis.set_nls_parameters() RETURNS void
    LANGUAGE plpgsql AS $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT parametro, valor FROM orbis.parametro_nls LOOP
        PERFORM set_config('rastro_nls.' || lower(r.parametro), r.valor, false);
    END LOOP;
END $$;

CREATE OR REPLACE FUNCTION rastro.rastro_nls_parametro(p_nome text) RETURNS text
    LANGUAGE sql STABLE AS $$
    SELECT NULLIF(current_setting('rastro_nls.' || lower(btrim(p_nome)), true), '') $$;

-- ---- Roles: SET ROLE r IDENTIFIED BY p -------------------------------------
-- The password is checked against the salted SHA-256 hash in ORBIS.PAPEL_BANCO,
-- which only the owner reads (this function runs with the owner's rights; a
-- failed check never logs the statement that carried the password).
CREATE OR REPLACE FUNCTION rastro.rastro_verificar_senha_papel(p_papel text, p_senha text) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog
    SET log_min_error_statement = panic
    AS $$
DECLARE
    v_sal text;
    v_hash text;
BEGIN
    SELECT sal, hash_senha INTO v_sal, v_hash FROM orbis.papel_banco WHERE nome_papel = p_papel;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-01924: papel ''%'' não concedido ou não existe', p_papel;
    END IF;
    IF encode(sha256(convert_to(v_sal || coalesce(p_senha, ''), 'UTF8')), 'hex') <> lower(v_hash) THEN
        RAISE EXCEPTION 'ORA-01979: senha inválida para o papel %', p_papel;
    END IF;
END $$;

CREATE OR REPLACE FUNCTION rastro.rastro_set_role(p_papel text, p_senha text) RETURNS void
    LANGUAGE plpgsql AS $$
DECLARE
    v_papel text := upper(btrim(p_papel));
BEGIN
    PERFORM rastro.rastro_verificar_senha_papel(v_papel, p_senha);
    -- The database role of the same name holds the privileges the statements need.
    EXECUTE format('SET ROLE %I', lower(v_papel));
    PERFORM set_config('rastro.papel', v_papel, false);
END $$;

CREATE OR REPLACE FUNCTION rastro.rastro_papel_ativo() RETURNS text
    LANGUAGE sql STABLE AS $$ SELECT NULLIF(current_setting('rastro.papel', true), '') $$;

-- ---- ORBIS_PEC.PKG_LOTE_ABATE ---------------------------------------------------
CREATE OR REPLACE FUNCTION orbis_pec.pkg_lote_abate__currais(p_lote numeric) RETURNS text
    LANGUAGE sql STABLE AS $$
    SELECT NULLIF(string_agg(codigo, ', ' ORDER BY codigo), '')
      FROM (SELECT DISTINCT c.codigo
              FROM orbis_pec.lote_abate_curral lc
              JOIN orbis_pec.curral c ON c.id_curral = lc.id_curral
             WHERE lc.id_lote_abate = p_lote) x $$;

CREATE OR REPLACE FUNCTION orbis_pec.pkg_lote_abate__nome_pecuarista_lote(p_lote numeric) RETURNS text
    LANGUAGE sql STABLE AS $$
    SELECT NULLIF(e.nome, '') FROM orbis_pec.lote_abate l
      JOIN orbis_ven.entidade e ON e.id_entidade = l.id_entidade_proprietario
     WHERE l.id_lote_abate = p_lote $$;

CREATE OR REPLACE FUNCTION orbis_pec.pkg_lote_abate__nome_pecuarista(p_ordem numeric) RETURNS text
    LANGUAGE sql STABLE AS $$
    SELECT NULLIF(e.nome, '') FROM orbis_pec.ordem_compra_gado o
      JOIN orbis_ven.entidade e ON e.id_entidade = o.id_entidade_proprietario
     WHERE o.id_ordem_compra_gado = p_ordem $$;

CREATE OR REPLACE FUNCTION orbis_pec.texto_propriedade(p_descricao text, p_cidade text, p_uf text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$
    SELECT NULLIF(pg_catalog.concat(p_descricao,
                  CASE WHEN p_cidade IS NULL THEN ''
                       ELSE pg_catalog.concat(' - ', p_cidade, CASE WHEN p_uf IS NULL THEN '' ELSE pg_catalog.concat('/', p_uf) END)
                  END), '') $$;

CREATE OR REPLACE FUNCTION orbis_pec.pkg_lote_abate__propriedade_rural_lote(p_lote numeric) RETURNS text
    LANGUAGE sql STABLE AS $$
    SELECT orbis_pec.texto_propriedade(p.descricao, p.cidade, p.uf) FROM orbis_pec.lote_abate l
      JOIN orbis_pec.propriedade_rural p ON p.id_propriedade_rural = l.id_propriedade_rural
     WHERE l.id_lote_abate = p_lote $$;

CREATE OR REPLACE FUNCTION orbis_pec.pkg_lote_abate__propriedade_rural(p_ordem numeric) RETURNS text
    LANGUAGE sql STABLE AS $$
    SELECT orbis_pec.texto_propriedade(p.descricao, p.cidade, p.uf) FROM orbis_pec.ordem_compra_gado o
      JOIN orbis_pec.propriedade_rural p ON p.id_propriedade_rural = o.id_propriedade_rural
     WHERE o.id_ordem_compra_gado = p_ordem $$;

-- ---- ORBIS_PEC.PKG_ESPECIE_GADO ---------------------------------------------------
-- Distinct species descriptions, ", "-separated: of the items penned in the lot
-- when a lot is given (only of that reception when one is given), else of the
-- reception, else of the purchase order's items.
CREATE OR REPLACE FUNCTION orbis_pec.pkg_especie_gado__especie_gado(p_ordem numeric, p_recebimento numeric, p_lote numeric)
    RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_ordem numeric := coalesce(p_ordem, 0);
    v_recebimento numeric := coalesce(p_recebimento, 0);
    v_lote numeric := coalesce(p_lote, 0);
    r text;
BEGIN
    IF v_lote <> 0 THEN
        SELECT string_agg(descricao, ', ' ORDER BY descricao) INTO r FROM (
            SELECT DISTINCT e.descricao
              FROM orbis_pec.lote_abate_curral lc
              JOIN orbis_pec.item_recebimento_gado i ON i.id_item_recebimento_gado = lc.id_item_recebimento_gado
              JOIN orbis_pec.especie_gado e ON e.id_especie_gado = i.id_especie_gado
             WHERE lc.id_lote_abate = v_lote AND (v_recebimento = 0 OR i.id_recebimento_gado = v_recebimento)) x;
    ELSIF v_recebimento <> 0 THEN
        SELECT string_agg(descricao, ', ' ORDER BY descricao) INTO r FROM (
            SELECT DISTINCT e.descricao
              FROM orbis_pec.item_recebimento_gado i
              JOIN orbis_pec.especie_gado e ON e.id_especie_gado = i.id_especie_gado
             WHERE i.id_recebimento_gado = v_recebimento) x;
    ELSE
        SELECT string_agg(descricao, ', ' ORDER BY descricao) INTO r FROM (
            SELECT DISTINCT e.descricao
              FROM orbis_pec.item_ordem_compra_gado i
              JOIN orbis_pec.especie_gado e ON e.id_especie_gado = i.id_especie_gado
             WHERE i.id_ordem_compra_gado = v_ordem) x;
    END IF;
    RETURN NULLIF(r, '');
END $$;

-- ---- ORBIS_PEC.PKG_HISTORICO_ANOMALIA_DIA -----------------------------------------
-- The destination the lot is downgraded to: the pre-slaughter motives of the
-- document (dia <> 0), of the GTA (gta <> 0), or of the lot's disqualified
-- GTAs (both 0); while one of them disqualifies for the current destination
-- the lot moves to ID_DESTINO_ABATE_REBAIXADO. Null when it stays.
CREATE OR REPLACE FUNCTION orbis_pec.pkg_historico_anomalia_dia__retorna_proxima_procedencia(
    p_dia numeric, p_gta numeric, p_lote numeric) RETURNS numeric
    LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_dia numeric := coalesce(p_dia, 0);
    v_gta numeric := coalesce(p_gta, 0);
    v_lote numeric := coalesce(p_lote, 0);
    v_destino numeric;
    v_atual numeric;
    v_seguinte numeric;
    v_visitados numeric[];
    v_motivos text[] := ARRAY[]::text[];
BEGIN
    SELECT id_destino_abate INTO v_destino FROM orbis_pec.lote_abate WHERE id_lote_abate = v_lote;
    IF v_destino IS NULL THEN
        RETURN NULL;
    END IF;
    IF v_dia <> 0 THEN
        v_motivos := v_motivos || ARRAY(
            SELECT h.motivo_desclassificacao::text FROM orbis_pec.historico_anomalia_dia h
              JOIN orbis_pec.dia d ON d.id_dia = h.id_dia
             WHERE d.id_dia = v_dia AND d.desclassificado = 1);
    END IF;
    IF v_gta <> 0 THEN
        v_motivos := v_motivos || ARRAY(
            SELECT h.motivo_desclassificacao::text FROM orbis_pec.historico_anomalia_gta h
              JOIN orbis_pec.gta g ON g.id_gta = h.id_gta
             WHERE g.id_gta = v_gta AND g.desclassificado = 1);
    END IF;
    IF v_dia = 0 AND v_gta = 0 THEN
        -- The lot's own GTAs and the GTAs of its pens' receptions: two
        -- branches, each through its index (an OR of both scans every GTA).
        v_motivos := ARRAY(
            SELECT h.motivo_desclassificacao::text FROM orbis_pec.gta g
              JOIN orbis_pec.historico_anomalia_gta h ON h.id_gta = g.id_gta
             WHERE g.id_lote_abate = v_lote AND g.desclassificado = 1
            UNION
            SELECT h.motivo_desclassificacao::text FROM orbis_pec.lote_abate_curral lc
              JOIN orbis_pec.item_recebimento_gado i ON i.id_item_recebimento_gado = lc.id_item_recebimento_gado
              JOIN orbis_pec.gta g ON g.id_recebimento_gado = i.id_recebimento_gado
              JOIN orbis_pec.historico_anomalia_gta h ON h.id_gta = g.id_gta
             WHERE lc.id_lote_abate = v_lote AND g.desclassificado = 1);
    END IF;
    IF cardinality(v_motivos) = 0 THEN
        RETURN NULL;
    END IF;
    v_atual := v_destino;
    v_visitados := ARRAY[v_atual];
    LOOP
        EXIT WHEN NOT EXISTS (
            SELECT 1 FROM orbis_pec.destino_abate_motivo dm
              JOIN orbis_pec.motivo_desclassificacao m ON m.sigla = dm.motivo_desclassificacao
             WHERE dm.id_destino_abate = v_atual AND dm.motivo_desclassificacao = ANY (v_motivos)
               AND dm.desclassifica = 1 AND coalesce(m.ativo, 1) = 1);
        SELECT id_destino_abate_rebaixado INTO v_seguinte FROM orbis_pec.destino_abate WHERE id_destino_abate = v_atual;
        EXIT WHEN v_seguinte IS NULL OR v_seguinte = ANY (v_visitados);
        v_visitados := v_visitados || v_seguinte;
        v_atual := v_seguinte;
    END LOOP;
    RETURN CASE WHEN v_atual = v_destino THEN NULL ELSE v_atual END;
END $$;

-- ---- ORBIS_PEC.PKG_NOTA_FISCAL_PRODUTOR -------------------------------------------
CREATE OR REPLACE FUNCTION orbis_pec.pkg_nota_fiscal_produtor__concatena_nota_produtor(p_ordem numeric) RETURNS text
    LANGUAGE sql STABLE AS $$
    SELECT NULLIF(string_agg(numero_nota_fiscal_produtor::text, ',' ORDER BY numero_nota_fiscal_produtor), '')
      FROM orbis_pec.nota_fiscal_produtor WHERE id_ordem_compra_gado = p_ordem $$;

-- ---- ORBIS_VEN.PKG_LAYOUT_EXP, ORBIS_MAT.PKG_INTEGRACAO_LOG -------------------------
CREATE OR REPLACE FUNCTION orbis_ven.pkg_layout_exp__setar_data_utilizacao(p_layout numeric) RETURNS void
    LANGUAGE sql AS $$
    UPDATE orbis_ven.layout_exp
       SET data_utilizacao = rastro.rastro_sysdate(), quantidade_utilizacoes = quantidade_utilizacoes + 1
     WHERE id_layout_exp = p_layout $$;

-- The workstation's "dd/mm/yyyy hh:mm:ss" (any separators) as a date, or Null.
CREATE OR REPLACE FUNCTION orbis_mat.data_hora_estacao(p_texto text) RETURNS timestamp(0)
    LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    m text[] := regexp_match(p_texto, '^\s*(\d{1,2})\D(\d{1,2})\D(\d{4})\s+(\d{1,2})\D(\d{1,2})(?:\D(\d{1,2}))?\s*$');
BEGIN
    IF m IS NULL THEN
        RETURN NULL;
    END IF;
    RETURN make_timestamp(m[3]::int, m[2]::int, m[1]::int, m[4]::int, m[5]::int, coalesce(m[6], '0')::int);
EXCEPTION WHEN datetime_field_overflow OR data_exception THEN
    RETURN NULL;
END $$;

-- One ORBIS_MAT.INTEGRACAO_LOG row, as an autonomous transaction (as on the
-- embedded database): a failed exchange stays logged when the caller's
-- transaction (the slaughter registration) rolls back. The id, clock and user
-- are taken in the caller's session; the row is written and committed through
-- a second connection of the owner to this database (dblink), opened on the
-- session's first log row and kept for the session ("rastro_log"); a kept
-- connection that was lost is opened again once.
CREATE OR REPLACE FUNCTION orbis_mat.gravar_log_autonomo(p_insert text) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog
    AS $$
DECLARE
    v_nome constant text := 'rastro_log';
    v_socket text := split_part(current_setting('unix_socket_directories'), ',', 1);
    v_conexao text;
BEGIN
    v_conexao := format('dbname=%s user=%s port=%s', quote_literal(current_database()), quote_literal(current_user),
                        current_setting('port'));
    IF btrim(v_socket) <> '' THEN
        v_conexao := v_conexao || format(' host=%s', quote_literal(btrim(v_socket)));
    END IF;
    IF NOT (v_nome = ANY (coalesce(rastro.dblink_get_connections(), '{}'::text[]))) THEN
        PERFORM rastro.dblink_connect(v_nome, v_conexao);
    END IF;
    BEGIN
        PERFORM rastro.dblink_exec(v_nome, p_insert);
    EXCEPTION WHEN OTHERS THEN
        -- The statement failed, or the kept connection is gone (server
        -- restart): only in the second case is the row written again.
        BEGIN
            PERFORM rastro.dblink_exec(v_nome, 'SELECT 1');
        EXCEPTION WHEN OTHERS THEN
            PERFORM rastro.dblink_disconnect(v_nome);
            PERFORM rastro.dblink_connect(v_nome, v_conexao);
            PERFORM rastro.dblink_exec(v_nome, p_insert);
            RETURN;
        END;
        RAISE;
    END;
END $$;

CREATE OR REPLACE FUNCTION orbis_mat.pkg_integracao_log__inserir_log_ecotrace(
    p_id_integracao_recurso numeric, p_datahora text, p_identificador text, p_chave numeric,
    p_situacao text, p_json_envio text, p_json_retorno text, p_mensagem_retorno text) RETURNS void
    LANGUAGE plpgsql AS $$
BEGIN
    PERFORM orbis_mat.gravar_log_autonomo(format(
        'INSERT INTO orbis_mat.integracao_log (id_integracao_log, id_integracao_recurso, data_hora, data_hora_estacao, '
        'identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno, data_registro, usuario) '
        'VALUES (%s, %L, %L, %L, %L, %L, %L, %L, %L, %L, %L, %L)',
        nextval('orbis_mat.sq_integracao_log'), p_id_integracao_recurso, orbis_mat.data_hora_estacao(p_datahora),
        pg_catalog.left(p_datahora, 30), p_identificador, p_chave, p_situacao, p_json_envio, p_json_retorno,
        p_mensagem_retorno, rastro.rastro_sysdate(), rastro.rastro_user()));
END $$;
