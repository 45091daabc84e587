-- Oracle built-in functions with Oracle's results on PostgreSQL 15, in schema
-- "rastro". Connections search "rastro" before pg_catalog, so a function here
-- replaces the built-in of the same name and argument types (SUBSTR of
-- position 0, the empty text that is Null, TO_CHAR with NLS characters, ...).
-- orafce (schema "oracle") provides what already matches Oracle; it stays out
-- of the search path and is called by its qualified name.
-- The translator sends DECODE as CASE and TRIM, LEAST and GREATEST
-- (grammar keywords in PostgreSQL) qualified with "rastro.".
-- Idempotent: run again to upgrade.

SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE SCHEMA IF NOT EXISTS rastro;
GRANT USAGE ON SCHEMA rastro TO PUBLIC;

-- The empty text is Null, as in Oracle.
CREATE OR REPLACE FUNCTION rastro.nulo_se_vazio(t text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(t, '') $$;

-- ---- NVL, NVL2 ------------------------------------------------------------
CREATE OR REPLACE FUNCTION rastro.nvl(a text, b text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT COALESCE(NULLIF(a, ''), b) $$;
CREATE OR REPLACE FUNCTION rastro.nvl(a anycompatible, b anycompatible) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE AS $$ SELECT COALESCE(a, b) $$;
CREATE OR REPLACE FUNCTION rastro.nvl2(a text, b anycompatible, c anycompatible) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN NULLIF(a, '') IS NOT NULL THEN b ELSE c END $$;
CREATE OR REPLACE FUNCTION rastro.nvl2(a anyelement, b anycompatible, c anycompatible) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN a IS NOT NULL THEN b ELSE c END $$;

-- ---- LEAST, GREATEST: Null when any argument is Null ----------------------
CREATE OR REPLACE FUNCTION rastro.least(VARIADIC v anycompatiblearray) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN array_position(v, NULL) IS NOT NULL THEN NULL
                ELSE (SELECT min(x) FROM unnest(v) AS x) END $$;
CREATE OR REPLACE FUNCTION rastro.greatest(VARIADIC v anycompatiblearray) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN array_position(v, NULL) IS NOT NULL THEN NULL
                ELSE (SELECT max(x) FROM unnest(v) AS x) END $$;

-- ---- TRUNC of a date ------------------------------------------------------
CREATE OR REPLACE FUNCTION rastro.trunc(d timestamp, formato text) RETURNS timestamp(0)
    LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    f text := upper(btrim(coalesce(formato, 'DD')));
BEGIN
    IF d IS NULL THEN
        RETURN NULL;
    END IF;
    IF f IN ('DD', 'DDD', 'J', '') THEN
        RETURN date_trunc('day', d);
    ELSIF f IN ('MM', 'MON', 'MONTH') THEN
        RETURN date_trunc('month', d);
    ELSIF f IN ('YYYY', 'YEAR', 'YY', 'Y') THEN
        RETURN date_trunc('year', d);
    ELSIF f IN ('HH', 'HH24') THEN
        RETURN date_trunc('hour', d);
    ELSIF f = 'MI' THEN
        RETURN date_trunc('minute', d);
    END IF;
    RAISE EXCEPTION 'ORA-01898: formato de TRUNC não suportado: %', formato;
END $$;
CREATE OR REPLACE FUNCTION rastro.trunc(d timestamp) RETURNS timestamp(0)
    LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', d)::timestamp(0) $$;

-- ---- MONTHS_BETWEEN, ADD_MONTHS ------------------------------------------
-- Whole months when both dates fall on the same day of the month or both on
-- the last day of their months; otherwise the difference in days (with the
-- time of day) counts as a fraction of a 31-day month.
CREATE OR REPLACE FUNCTION rastro.months_between(d1 timestamp, d2 timestamp) RETURNS numeric
    LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    meses numeric;
    fim1 boolean;
    fim2 boolean;
BEGIN
    IF d1 IS NULL OR d2 IS NULL THEN
        RETURN NULL;
    END IF;
    meses := (extract(year FROM d1) - extract(year FROM d2)) * 12 + (extract(month FROM d1) - extract(month FROM d2));
    fim1 := extract(day FROM d1 + interval '1 day') = 1;
    fim2 := extract(day FROM d2 + interval '1 day') = 1;
    IF extract(day FROM d1) = extract(day FROM d2) OR (fim1 AND fim2) THEN
        RETURN meses;
    END IF;
    RETURN meses + ((extract(day FROM d1) + extract(epoch FROM d1::time) / 86400.0)
                  - (extract(day FROM d2) + extract(epoch FROM d2::time) / 86400.0)) / 31.0;
END $$;

CREATE OR REPLACE FUNCTION rastro.add_months(d timestamp, n numeric) RETURNS timestamp(0)
    LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    r timestamp;
BEGIN
    IF d IS NULL OR n IS NULL THEN
        RETURN NULL;
    END IF;
    r := d + make_interval(months => trunc(n)::int);
    IF extract(day FROM d + interval '1 day') = 1 THEN -- last day stays last day
        r := date_trunc('month', r) + interval '1 month' - interval '1 day' + d::time;
    END IF;
    RETURN r;
END $$;

-- ---- TO_CHAR ------------------------------------------------------------
-- A number without a mask: no trailing zeros, no leading zero before the
-- decimal point (0.5 -> ".5").
CREATE OR REPLACE FUNCTION rastro.to_char(v numeric) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$
    SELECT regexp_replace(trim_scale(v)::text, '^(-?)0\.', '\1.') $$;
CREATE OR REPLACE FUNCTION rastro.to_char(v double precision) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.to_char(v::numeric) $$;
CREATE OR REPLACE FUNCTION rastro.to_char(v bigint) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION rastro.to_char(v integer) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT v::text $$;
CREATE OR REPLACE FUNCTION rastro.to_char(v text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(v, '') $$;

-- A number with a mask (9 0 . , D G FM S); `nls` is the parameter text
-- "NLS_NUMERIC_CHARACTERS=',.'" (decimal character, group character).
CREATE OR REPLACE FUNCTION rastro.to_char(v numeric, mascara text, nls text) RETURNS text
    LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    m text := upper(mascara);
    r text;
    caracteres text;
BEGIN
    IF v IS NULL THEN
        RETURN NULL;
    END IF;
    IF NULLIF(mascara, '') IS NULL THEN
        RETURN rastro.to_char(v);
    END IF;
    IF m !~ '^(FM)?S?[90G,]*([D.][90]*)?$' THEN
        RAISE EXCEPTION 'ORA-01481: formato numérico inválido: %', mascara;
    END IF;
    r := pg_catalog.to_char(v, m);
    IF position('#' IN r) > 0 THEN
        RETURN repeat('#', length(pg_catalog.to_char(v, regexp_replace(m, '^FM', ''))));
    END IF;
    IF nls IS NOT NULL AND m ~ '[DG]' THEN
        caracteres := btrim(substring(nls FROM position('=' IN nls) + 1), ' ''"');
        IF length(caracteres) >= 2 THEN
            r := translate(r, '.,', pg_catalog.substr(caracteres, 1, 2));
        END IF;
    END IF;
    RETURN NULLIF(r, '');
END $$;
CREATE OR REPLACE FUNCTION rastro.to_char(v numeric, mascara text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.to_char(v, mascara, NULL) $$;
CREATE OR REPLACE FUNCTION rastro.to_char(v double precision, mascara text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.to_char(v::numeric, mascara, NULL) $$;
CREATE OR REPLACE FUNCTION rastro.to_char(v bigint, mascara text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.to_char(v::numeric, mascara, NULL) $$;
CREATE OR REPLACE FUNCTION rastro.to_char(v integer, mascara text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.to_char(v::numeric, mascara, NULL) $$;
CREATE OR REPLACE FUNCTION rastro.to_char(v real, mascara text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.to_char(v::numeric, mascara, NULL) $$;

-- A date (DD MM YYYY YY HH24 HH MI SS MON D DDD AM/PM, punctuation and
-- quoted text); month names in Portuguese. Without a mask: DD/MM/YYYY.
CREATE OR REPLACE FUNCTION rastro.to_char(d timestamp, mascara text) RETURNS text
    LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    meses text[] := ARRAY['JAN','FEV','MAR','ABR','MAI','JUN','JUL','AGO','SET','OUT','NOV','DEZ'];
    m text := coalesce(NULLIF(mascara, ''), 'DD/MM/YYYY');
    semAspas text;
    partes text[];
BEGIN
    IF d IS NULL THEN
        RETURN NULL;
    END IF;
    semAspas := upper(regexp_replace(m, '"[^"]*"', '', 'g'));
    IF regexp_replace(semAspas, 'FM|YYYY|HH24|HH12|DDD|MON|YY|MM|DD|HH|MI|SS|AM|PM|D', '', 'g') ~ '[[:alnum:]]' THEN
        RAISE EXCEPTION 'ORA-01821: formato de data não reconhecido: %', mascara;
    END IF;
    -- Month abbreviations go in as quoted text (outside the mask's own quoted
    -- parts), so the session's language does not matter.
    partes := string_to_array(m, '"');
    FOR i IN 1 .. array_length(partes, 1) LOOP
        IF i % 2 = 1 THEN
            partes[i] := regexp_replace(partes[i], 'MON', '"' || meses[extract(month FROM d)::int] || '"', 'gi');
        END IF;
    END LOOP;
    m := array_to_string(partes, '"');
    RETURN NULLIF(pg_catalog.to_char(d, m), '');
END $$;
CREATE OR REPLACE FUNCTION rastro.to_char(d timestamp) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.to_char(d, 'DD/MM/YYYY') $$;
CREATE OR REPLACE FUNCTION rastro.to_char(d timestamp with time zone, mascara text) RETURNS text
    LANGUAGE sql STABLE AS $$ SELECT rastro.to_char(d::timestamp, mascara) $$;
CREATE OR REPLACE FUNCTION rastro.to_char(d date, mascara text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.to_char(d::timestamp, mascara) $$;
CREATE OR REPLACE FUNCTION rastro.to_char(d date) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.to_char(d::timestamp, 'DD/MM/YYYY') $$;

-- ---- SUBSTR, RPAD, LPAD, TRIM, UPPER, LOWER, INSTR -------------------------
CREATE OR REPLACE FUNCTION rastro.substr(s text, pos integer, tamanho integer) RETURNS text
    LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    n integer := length(s);
    inicio integer;
BEGIN
    IF s IS NULL OR pos IS NULL OR tamanho IS NULL OR tamanho < 1 THEN
        RETURN NULL;
    END IF;
    inicio := CASE WHEN pos = 0 THEN 1 WHEN pos > 0 THEN pos ELSE n + pos + 1 END;
    IF inicio < 1 OR inicio > n THEN
        RETURN NULL;
    END IF;
    RETURN NULLIF(pg_catalog.substr(s, inicio, tamanho), '');
END $$;
CREATE OR REPLACE FUNCTION rastro.substr(s text, pos integer) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.substr(s, pos, greatest(length(s), 1)) $$;
CREATE OR REPLACE FUNCTION rastro.substr(s text, pos numeric, tamanho numeric) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.substr(s, trunc(pos)::int, trunc(tamanho)::int) $$;
CREATE OR REPLACE FUNCTION rastro.substr(s text, pos numeric) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.substr(s, trunc(pos)::int) $$;

CREATE OR REPLACE FUNCTION rastro.rpad(s text, n integer, p text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN n < 1 THEN NULL ELSE NULLIF(pg_catalog.rpad(s, n, p), '') END $$;
CREATE OR REPLACE FUNCTION rastro.rpad(s text, n integer) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.rpad(s, n, ' ') $$;
CREATE OR REPLACE FUNCTION rastro.lpad(s text, n integer, p text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN n < 1 THEN NULL ELSE NULLIF(pg_catalog.lpad(s, n, p), '') END $$;
CREATE OR REPLACE FUNCTION rastro.lpad(s text, n integer) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.lpad(s, n, ' ') $$;
CREATE OR REPLACE FUNCTION rastro.rpad(s numeric, n integer, p text) RETURNS text
    LANGUAGE sql STABLE AS $$ SELECT rastro.rpad(rastro.to_char(s), n, p) $$;
CREATE OR REPLACE FUNCTION rastro.lpad(s numeric, n integer, p text) RETURNS text
    LANGUAGE sql STABLE AS $$ SELECT rastro.lpad(rastro.to_char(s), n, p) $$;

CREATE OR REPLACE FUNCTION rastro.trim(s text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(pg_catalog.btrim(s, ' '), '') $$;
CREATE OR REPLACE FUNCTION rastro.trim(s numeric) RETURNS text
    LANGUAGE sql STABLE AS $$ SELECT rastro.to_char(s) $$;
CREATE OR REPLACE FUNCTION rastro.upper(s text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(pg_catalog.upper(s), '') $$;
CREATE OR REPLACE FUNCTION rastro.lower(s text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(pg_catalog.lower(s), '') $$;

CREATE OR REPLACE FUNCTION rastro.instr(s text, sub text, pos integer DEFAULT 1, ocorrencia integer DEFAULT 1)
    RETURNS integer LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN NULLIF(s, '') IS NULL OR NULLIF(sub, '') IS NULL OR pos IS NULL OR ocorrencia IS NULL THEN NULL
                WHEN pos = 0 OR ocorrencia < 1 THEN 0
                ELSE oracle.instr(s, sub, pos, ocorrencia) END $$;

-- ---- TO_NUMBER, TO_DATE ------------------------------------------------------
CREATE OR REPLACE FUNCTION rastro.to_number(s text) RETURNS numeric
    LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF NULLIF(s, '') IS NULL THEN
        RETURN NULL;
    END IF;
    RETURN btrim(s)::numeric;
EXCEPTION WHEN invalid_text_representation THEN
    RAISE EXCEPTION 'ORA-01722: número inválido';
END $$;
CREATE OR REPLACE FUNCTION rastro.to_number(v numeric) RETURNS numeric
    LANGUAGE sql IMMUTABLE AS $$ SELECT v $$;

CREATE OR REPLACE FUNCTION rastro.to_date(s text, mascara text) RETURNS timestamp(0)
    LANGUAGE plpgsql STABLE AS $$
DECLARE
    r timestamp;
BEGIN
    IF NULLIF(s, '') IS NULL THEN
        RETURN NULL;
    END IF;
    BEGIN
        r := pg_catalog.to_timestamp(s, coalesce(NULLIF(mascara, ''), 'DD/MM/YYYY'))::timestamp;
    EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format OR data_exception THEN
        RAISE EXCEPTION 'ORA-01839: data inválida: %', s;
    END;
    RETURN r;
END $$;
CREATE OR REPLACE FUNCTION rastro.to_date(s text) RETURNS timestamp(0)
    LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF s ~ '^\s*\d{4}-\d{2}-\d{2}' THEN
        RETURN btrim(s)::timestamp(0);
    END IF;
    RETURN rastro.to_date(s, 'DD/MM/YYYY');
END $$;
CREATE OR REPLACE FUNCTION rastro.to_date(d timestamp) RETURNS timestamp(0)
    LANGUAGE sql IMMUTABLE AS $$ SELECT d::timestamp(0) $$;

-- ---- WM_CONCAT (aggregate and window) -------------------------------------
CREATE OR REPLACE FUNCTION rastro.wm_concat_passo(acumulado text, v text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN NULLIF(v, '') IS NULL THEN acumulado
                WHEN acumulado IS NULL THEN v
                ELSE acumulado OPERATOR(pg_catalog.||) ',' OPERATOR(pg_catalog.||) v END $$;
CREATE OR REPLACE FUNCTION rastro.wm_concat_passo(acumulado text, v numeric) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.wm_concat_passo(acumulado, rastro.to_char(v)) $$;
DROP AGGREGATE IF EXISTS rastro.wm_concat(text);
CREATE AGGREGATE rastro.wm_concat(text) (SFUNC = rastro.wm_concat_passo, STYPE = text);
DROP AGGREGATE IF EXISTS rastro.wm_concat(numeric);
CREATE AGGREGATE rastro.wm_concat(numeric) (SFUNC = rastro.wm_concat_passo, STYPE = text);

-- ---- LISTAGG (aggregate and window) ----------------------------------------
-- rastro.listagg(value, separator, key) is what the translator makes of
-- LISTAGG(value, separator) WITHIN GROUP (ORDER BY key): the values (Nulls
-- skipped) joined in ascending key order, Null keys last, equal keys in the
-- order they came; Null when no value is left. The state keeps the separator
-- and the (value, key) pairs, so the aggregate also runs as a window function.
CREATE OR REPLACE FUNCTION rastro.listagg_passo(estado jsonb, v text, separador text, chave anyelement) RETURNS jsonb
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN NULLIF(v, '') IS NULL THEN coalesce(estado, jsonb_build_object('s', separador, 'i', '[]'::jsonb))
                ELSE jsonb_build_object('s', coalesce(estado->'s', to_jsonb(separador)),
                                        'i', coalesce(estado->'i', '[]'::jsonb) OPERATOR(pg_catalog.||)
                                             jsonb_build_array(jsonb_build_object('v', v, 'k', to_jsonb(chave))))
           END $$;
CREATE OR REPLACE FUNCTION rastro.listagg_passo(estado jsonb, v numeric, separador text, chave anyelement) RETURNS jsonb
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.listagg_passo(estado, rastro.to_char(v), separador, chave) $$;
CREATE OR REPLACE FUNCTION rastro.listagg_fim(estado jsonb) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$
    SELECT NULLIF(pg_catalog.string_agg(x.e->>'v', coalesce(estado->>'s', '')
                                        ORDER BY coalesce(x.e->'k', 'null'::jsonb) = 'null'::jsonb, x.e->'k', x.n), '')
      FROM jsonb_array_elements(estado->'i') WITH ORDINALITY AS x(e, n) $$;
DROP AGGREGATE IF EXISTS rastro.listagg(text, text, anyelement);
CREATE AGGREGATE rastro.listagg(text, text, anyelement) (SFUNC = rastro.listagg_passo, STYPE = jsonb,
                                                         FINALFUNC = rastro.listagg_fim);
DROP AGGREGATE IF EXISTS rastro.listagg(numeric, text, anyelement);
CREATE AGGREGATE rastro.listagg(numeric, text, anyelement) (SFUNC = rastro.listagg_passo, STYPE = jsonb,
                                                            FINALFUNC = rastro.listagg_fim);

-- ---- SYSDATE and USER ------------------------------------------------------
-- The server's clock (its configured time zone), whole seconds. The setting
-- rastro.deslocamento_relogio (seconds) moves it, for tests of the clock check.
CREATE OR REPLACE FUNCTION rastro.rastro_sysdate() RETURNS timestamp(0)
    LANGUAGE sql STABLE AS $$
    SELECT (localtimestamp + make_interval(secs => coalesce(NULLIF(current_setting('rastro.deslocamento_relogio', true), ''), '0')::double precision))::timestamp(0) $$;
-- The connection's (login) user, upper case, also after SET ROLE.
CREATE OR REPLACE FUNCTION rastro.rastro_user() RETURNS text
    LANGUAGE sql STABLE AS $$ SELECT pg_catalog.upper(session_user::text) $$;

-- ---- Concatenation ------------------------------------------------------------
-- Oracle concatenation ignores Null operands; a result with no characters is Null.
CREATE OR REPLACE FUNCTION rastro.concatenar(a text, b text) RETURNS text
    LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(pg_catalog.concat(a, b), '') $$;
CREATE OR REPLACE FUNCTION rastro.concatenar(a text, b anynonarray) RETURNS text
    LANGUAGE sql STABLE AS $$ SELECT NULLIF(pg_catalog.concat(a, rastro.to_char(b)), '') $$;
CREATE OR REPLACE FUNCTION rastro.concatenar(a anynonarray, b text) RETURNS text
    LANGUAGE sql STABLE AS $$ SELECT NULLIF(pg_catalog.concat(rastro.to_char(a), b), '') $$;

DROP OPERATOR IF EXISTS rastro.|| (text, text);
CREATE OPERATOR rastro.|| (LEFTARG = text, RIGHTARG = text, FUNCTION = rastro.concatenar);
DROP OPERATOR IF EXISTS rastro.|| (text, anynonarray);
CREATE OPERATOR rastro.|| (LEFTARG = text, RIGHTARG = anynonarray, FUNCTION = rastro.concatenar);
DROP OPERATOR IF EXISTS rastro.|| (anynonarray, text);
CREATE OPERATOR rastro.|| (LEFTARG = anynonarray, RIGHTARG = text, FUNCTION = rastro.concatenar);

-- ---- Date arithmetic: a number of days, and the difference of two dates in days
CREATE OR REPLACE FUNCTION rastro.data_mais_dias(d timestamp, dias numeric) RETURNS timestamp(0)
    LANGUAGE sql IMMUTABLE AS $$ SELECT (d + make_interval(secs => (dias * 86400)::double precision))::timestamp(0) $$;
CREATE OR REPLACE FUNCTION rastro.dias_mais_data(dias numeric, d timestamp) RETURNS timestamp(0)
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.data_mais_dias(d, dias) $$;
CREATE OR REPLACE FUNCTION rastro.data_menos_dias(d timestamp, dias numeric) RETURNS timestamp(0)
    LANGUAGE sql IMMUTABLE AS $$ SELECT rastro.data_mais_dias(d, -dias) $$;
CREATE OR REPLACE FUNCTION rastro.diferenca_dias(a timestamp, b timestamp) RETURNS numeric
    LANGUAGE sql IMMUTABLE AS $$ SELECT extract(epoch FROM (a OPERATOR(pg_catalog.-) b)) / 86400 $$;
DROP OPERATOR IF EXISTS rastro.+ (timestamp, numeric);
CREATE OPERATOR rastro.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = rastro.data_mais_dias);
DROP OPERATOR IF EXISTS rastro.+ (numeric, timestamp);
CREATE OPERATOR rastro.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = rastro.dias_mais_data);
DROP OPERATOR IF EXISTS rastro.- (timestamp, numeric);
CREATE OPERATOR rastro.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = rastro.data_menos_dias);
DROP OPERATOR IF EXISTS rastro.- (timestamp, timestamp);
CREATE OPERATOR rastro.- (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = rastro.diferenca_dias);
